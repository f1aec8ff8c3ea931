#include "cli/answer/contact.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "text/adif.hpp"

namespace zarv {

namespace {

// The names of Record::Name, in its order, as ADIF writes them.
constexpr std::string_view names[Record::names] = {
    "MY_GRIDSQUARE", "MY_GRIDSQUARE_EXT", "MY_VUCC_GRIDS", "MY_LAT",   "MY_LON",
    "GRIDSQUARE",    "GRIDSQUARE_EXT",    "VUCC_GRIDS",    "LAT",      "LON",
    "ANT_PATH",      "DISTANCE",          "CALL",          "QSO_DATE", "TIME_ON",
    "BAND",          "MODE",
};


// A field's name and its data, quoted as written but for control bytes,
// which are written \xHH so that the words keep to one line.
std::string quoted(Record::Name name, std::string_view text)
{
    std::string words(names[name]);
    words += " '";
    for (const char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            words += "\\x";
            words += hex[b >> 4];
            words += hex[b & 15];
        } else {
            words += c;
        }
    }
    words += '\'';
    return words;
}

std::string invalid(Record::Name name, std::string_view text)
{
    return "invalid " + quoted(name, text);
}

// Places `end` at the centre of a decoded locator, from `source`.
std::string located(const Station &station, const char *source, ContactEnd &end)
{
    end.source = source;
    end.located = true;
    std::memcpy(end.locator, station.locator, sizeof end.locator);
    end.latitude = station.area.latitude;
    end.longitude = station.area.longitude;
    return "";
}

// Places `end` by a locator and its extension (the 9th and 10th
// characters, for a locator of 8); gives the error, or an empty text.
std::string place_by_locator(const Record &record, Record::Name grid, Record::Name ext,
                             ContactEnd &end)
{
    const std::string_view text = record.field[grid], more = record.field[ext];
    Station station;
    answer_station(text, every_length, station);
    if (station.error != Error::none)
        return invalid(grid, text);
    if (!more.empty()) {
        char whole[geo::max_locator_length + 1];
        if (text.size() != 8 || more.size() != 2)
            return invalid(ext, more);
        std::memcpy(whole, text.data(), 8);
        std::memcpy(whole + 8, more.data(), 2);
        answer_station(std::string_view(whole, 10), every_length, station);
        if (station.error != Error::none)
            return invalid(ext, more);
    }
    return located(station, names[grid].data(), end);
}

std::string place_by_position(const Record &record, Record::Name lat, Record::Name lon,
                              const char *source, ContactEnd &end)
{
    const std::string_view latitude = record.field[lat], longitude = record.field[lon];
    if (latitude.empty())
        return std::string(names[lon]) + " without " + std::string(names[lat]);
    if (longitude.empty())
        return std::string(names[lat]) + " without " + std::string(names[lon]);
    if (!read_adif_location(latitude, true, end.latitude))
        return invalid(lat, latitude);
    if (!read_adif_location(longitude, false, end.longitude))
        return invalid(lon, longitude);
    end.source = source;
    return "";
}

// VUCC_GRIDS or MY_VUCC_GRIDS: two or four grids, by commas, where they
// meet.
std::string place_by_grids(const Record &record, Record::Name grids, ContactEnd &end)
{
    const std::string_view text = record.field[grids];
    geo::Area areas[4];
    int count = 0;
    for (size_t at = 0; at <= text.size();) {
        size_t comma = text.find(',', at);
        if (comma == std::string_view::npos)
            comma = text.size();
        Station station;
        answer_station(adif_words(text.substr(at, comma - at)), every_length, station);
        if (count == 4 || station.error != Error::none)
            return invalid(grids, text);
        areas[count++] = station.area;
        at = comma + 1;
    }
    if (!geo::meeting_point(areas, count, end.longitude, end.latitude))
        return count == 2 || count == 4 ? quoted(grids, text) + " are not adjacent"
                                        : invalid(grids, text);
    end.source = names[grids].data();
    end.grids = text;
    return "";
}

// Places the station of the log in `end`; gives why it is not placed,
// in `why`, and of what kind.
Contact::Failure place_station(const Record &record, const Settings &settings, ContactEnd &end,
                               std::string &why)
{
    if (!record.field[Record::my_gridsquare].empty())
        why = place_by_locator(record, Record::my_gridsquare, Record::my_gridsquare_ext, end);
    else if (!record.field[Record::my_vucc_grids].empty())
        why = place_by_grids(record, Record::my_vucc_grids, end);
    else if (!record.field[Record::my_lat].empty() || !record.field[Record::my_lon].empty())
        why = place_by_position(record, Record::my_lat, Record::my_lon, "MY_LAT/MY_LON", end);
    else if (settings.from == nullptr) {
        why = "no MY_GRIDSQUARE, no MY_VUCC_GRIDS, no MY_LAT and MY_LON, and no --from";
        return Contact::unplaced;
    } else {
        // Checked when the run began.
        Station station;
        answer_first(settings.from, every_length, settings, station);
        why = located(station, std::strcmp(settings.from, "-") == 0 ? "OWNZARV" : "--from", end);
    }
    return why.empty() ? Contact::none : Contact::invalid;
}

// The same of the other station.
Contact::Failure place_other(const Record &record, ContactEnd &end, std::string &why)
{
    if (!record.field[Record::gridsquare].empty())
        why = place_by_locator(record, Record::gridsquare, Record::gridsquare_ext, end);
    else if (!record.field[Record::vucc_grids].empty())
        why = place_by_grids(record, Record::vucc_grids, end);
    else if (!record.field[Record::lat].empty() || !record.field[Record::lon].empty())
        why = place_by_position(record, Record::lat, Record::lon, "LAT/LON", end);
    else {
        why = "no GRIDSQUARE, no VUCC_GRIDS and no LAT and LON";
        return Contact::unplaced;
    }
    return why.empty() ? Contact::none : Contact::invalid;
}

void refuse(Contact &contact, Contact::Failure failure, std::string why)
{
    contact.failure = failure;
    contact.error = std::move(why);
}

// The number of the digits `text[begin]` onwards, `count` of them; -1
// where one is no digit.
int digits(std::string_view text, size_t begin, size_t count)
{
    int n = 0;
    for (size_t i = begin; i < begin + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

}  // namespace

bool contact_datetime(std::string_view date, std::string_view time,
                      char (&iso)[sizeof Contact::datetime])
{
    iso[0] = '\0';
    if (date.size() != 8 || (time.size() != 4 && time.size() != 6))
        return false;
    const int year = digits(date, 0, 4), month = digits(date, 4, 2), day = digits(date, 6, 2);
    const int hour = digits(time, 0, 2), minute = digits(time, 2, 2);
    const int second = time.size() == 6 ? digits(time, 4, 2) : 0;
    if (year < 1930 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > days[month - 1])
        return false;
    // The date's and the time's digits, as they came, between ISO's marks.
    char *w = iso;
    const auto put = [&](std::string_view from, size_t begin, size_t count) {
        for (size_t i = begin; i < begin + count; ++i)
            *w++ = from[i];
    };
    put(date, 0, 4);
    *w++ = '-';
    put(date, 4, 2);
    *w++ = '-';
    put(date, 6, 2);
    *w++ = 'T';
    put(time, 0, 2);
    *w++ = ':';
    put(time, 2, 2);
    if (time.size() == 6) {
        *w++ = ':';
        put(time, 4, 2);
    }
    *w++ = 'Z';
    *w = '\0';
    return true;
}

Record::Name record_name(std::string_view name)
{
    for (int n = 0; n < Record::names; ++n)
        if (adif_name_is(name, names[n]))
            return static_cast<Record::Name>(n);
    return Record::names;
}

bool other_sound(const Record &record)
{
    ContactEnd unused;
    std::string why;
    return record.cut.empty() && place_other(record, unused, why) != Contact::invalid;
}

void answer_contact(const Record &record, const Settings &settings, Contact &contact)
{
    contact.record = &record;
    if (!record.cut.empty())
        return refuse(contact, Contact::invalid,
                      "the length of " + std::string(record.cut) +
                          " runs into a tag; the field is read up to it");
    // Of the answers alone: the log written back (no format) has no use
    // for it.
    if (settings.format != nullptr)
        contact_datetime(record.field[Record::qso_date], record.field[Record::time_on],
                         contact.datetime);
    const std::string_view logged = record.field[Record::distance];
    if (!logged.empty()) {
        // Beyond a double's range readers of JSON refuse a number, or make
        // it another: its whole part has at most 308 digits.
        const bool number = is_adif_number(logged);
        const std::string_view whole = logged.substr(0, logged.find('.'));
        const size_t first = std::min(whole.find_first_not_of("-0"), whole.size());
        contact.logged_number = number && whole.size() - first <= 308;
        if (!contact.logged_number)
            contact.notice = quoted(Record::distance, logged) +
                             (number ? " is too large a number" : " is not a number");
    }
    const std::string_view path = record.field[Record::ant_path];
    if (path.size() == 1 && path[0] != '\0' && std::strchr("LlSsGgOo", path[0]) != nullptr)
        contact.long_path = path[0] == 'L' || path[0] == 'l';
    else if (!path.empty())
        return refuse(contact, Contact::invalid, invalid(Record::ant_path, path));
    std::string why_a, why_b;
    const Contact::Failure of_a = place_station(record, settings, contact.a, why_a);
    if (of_a == Contact::invalid)
        return refuse(contact, of_a, why_a);
    // Where the station of the log has no place, the other is not placed
    // in the answer either; but a wrong value there is still named, since
    // it is a fault of the log where the lack of a place is none.
    ContactEnd unused;
    const Contact::Failure of_b =
        place_other(record, of_a == Contact::none ? contact.b : unused, why_b);
    if (of_b == Contact::invalid)
        return refuse(contact, of_b, why_b);
    if (of_a != Contact::none)
        return refuse(contact, of_a, why_a);
    if (of_b != Contact::none)
        return refuse(contact, of_b, why_b);
    const ContactEnd &a = contact.a, &b = contact.b;
    // One place written two ways too: at a pole any longitude, and 180
    // degrees east or west.
    const bool same = a.latitude == b.latitude &&
                      (a.longitude == b.longitude || std::fabs(a.latitude) == 90 ||
                       std::fabs(a.longitude - b.longitude) == 360);
    measure(geo::site(a.longitude, a.latitude), geo::site(b.longitude, b.latitude), same,
            settings, contact);
    contact.measured = true;
    if (contact.long_path && !contact.long_defined)
        refuse(contact, Contact::invalid,
               "no one long path: the stations are at one place, near opposite or near each other");
}

}  // namespace zarv
