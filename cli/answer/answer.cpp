/*
 * Turns typed words into located stations, the paths between them and positions with their
 * locators. A word is upper-cased and decoded into a Station; a pair decodes A, then B, and is
 * measured only when both succeed. A position goes another way: its words are split into two
 * angles, read exactly, then encoded to a locator. Failure is not thrown but left as an error in
 * the answer, which the fault_of overloads turn into one common Fault. The answers hold views, so
 * the words and OWNZARV must outlive them.
 */
#include "cli/answer/answer.hpp"

#include <cmath>
#include <cstring>

#include "cli/answer/earth.hpp"
#include "text/position.hpp"
#include "text/upper.hpp"

namespace zarv {

namespace {

// Decodes `text` into `station`; gives false when it is no locator. No
// copy of the text is made but of a locator's few characters.
bool decode(std::string_view text, bool six_only, Station &station)
{
    // Stored before any check, so that a refused word can still be quoted by fault_of.
    station.text = text;
    // The length test keeps the copy below within `upper`. A NUL inside the word would end the C
    // string early, so that "IO91", a NUL and more would pass as "IO91".
    if (text.size() > geo::max_locator_length || std::memchr(text.data(), '\0', text.size()))
        return false;
    char upper[geo::max_locator_length + 1];
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        upper[i] = upper_letter(c);
    }
    upper[text.size()] = '\0';
    if (!geo::decode_area(upper, station.area))
        return false;
    // Tested after decoding, so that "IO91" is told it is not six characters, while a word that is
    // no locator leaves the error to the caller.
    if (six_only && text.size() != 6) {
        station.error = Error::not_six;
        return false;
    }
    std::memcpy(station.locator, upper, text.size() + 1);
    return true;
}

}  // namespace

Fault fault_of(const Station &station)
{
    if (station.error == Error::none)
        return {};
    return {station.error, 0, station.input, station.text, 0, 0};
}

Fault fault_of(const Pair &pair)
{
    Fault fault;
    // The address tells which station failed: a sound A with a bad B gives word 1. The overload
    // for one station can't know this and gives word 0.
    if (const Station *bad = first_fault(pair))
        fault = {bad->error, bad == &pair.a ? 0 : 1, bad->input, bad->text, 0, 0};
    return fault;
}

Fault fault_of(const Position &position)
{
    switch (position.error) {
    case Error::none:
        return {};
    case Error::invalid_latitude:
        return {position.error, 0, position.latitude_input, position.latitude_input, 0, 0,
                position.reason};
    default:
        return {position.error, 1, position.longitude_input, position.longitude_input, 0, 0,
                position.reason};
    }
}

std::string_view home_locator(const char *ownzarv, bool first_six)
{
    // Unset and empty become the same empty text, which answer_first reports as home_unset.
    const char *home = ownzarv != nullptr ? ownzarv : "";
    // Nothing is trimmed here: " IO91WM" is cut to " IO91W", which is no locator. strnlen stops at
    // the end of a shorter value.
    if (first_six)
        return std::string_view(home, strnlen(home, 6));
    // Blanks around the value (cmd's `set OWNZARV=IO91WM ` keeps the one
    // before the end of the line) are not part of it.
    std::string_view all(home);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!all.empty() && blank(all.front()))
        all.remove_prefix(1);
    while (!all.empty() && blank(all.back()))
        all.remove_suffix(1);
    return all;
}

void answer_station(std::string_view word, Takes takes, Station &station)
{
    station.input = word;
    // Reset first because decode writes an error only for not_six; in a reused Station an old
    // error would otherwise hide the new result.
    station.error = Error::none;
    if (!decode(word, takes.six_only, station) && station.error == Error::none)
        station.error = Error::invalid_locator;
}

void answer_first(std::string_view word, Takes takes, const Settings &settings,
                  Station &station)
{
    if (word != "-")
        return answer_station(word, takes, station);
    station.input = word;
    station.error = Error::none;
    const std::string_view text = home_locator(settings.ownzarv, takes.home_six);
    if (!decode(text, takes.six_only, station) && station.error == Error::none)
        station.error = text.empty() ? Error::home_unset : Error::home_invalid;
}

bool answer_stations(std::string_view word_a, std::string_view word_b, Takes takes,
                     const Settings &settings, Pair &pair)
{
    answer_first(word_a, takes, settings, pair.a);
    // B and `same` keep what they held before, so a reader of the pair must look at A's error
    // first, as first_fault does.
    if (pair.a.error != Error::none)
        return false;
    answer_station(word_b, takes, pair.b);
    if (pair.b.error != Error::none)
        return false;
    // Both texts are upper-cased, so "io91wm" and "IO91WM" are the same, but "IO91" and "IO91WM"
    // are not, though one area lies within the other.
    pair.same = std::strcmp(pair.a.locator, pair.b.locator) == 0;
    return true;
}

void answer_pair(std::string_view word_a, std::string_view word_b, Takes takes,
                 const Settings &settings, Pair &pair)
{
    if (!answer_stations(word_a, word_b, takes, settings, pair))
        return;
    const geo::Area &a = pair.a.area, &b = pair.b.area;
    measure(geo::site(a.longitude, a.latitude), geo::site(b.longitude, b.latitude), pair.same,
            settings, pair);
}

void measure(const geo::Site &a, const geo::Site &b, bool same, const Earth &earth,
             double unit_km, Path &path)
{
    path.same = same;
    path.antipodal = opposite(a, b);
    measure_paths(earth, a, b, unit_km, path);
}

void measure(const geo::Site &a, const geo::Site &b, bool same, const Settings &settings,
             Path &path)
{
    measure(a, b, same, settings.earth, settings.unit->km, path);
}

namespace {

// The reason a position's fault gives beside its axis.
Reason reason_of(PositionFault fault)
{
    switch (fault) {
    case PositionFault::sixty:
        return Reason::sixty;
    case PositionFault::contradicting_sign:
        return Reason::contradicting_sign;
    case PositionFault::doubled_sign:
        return Reason::doubled_sign;
    case PositionFault::two_latitudes:
        return Reason::two_latitudes;
    case PositionFault::two_longitudes:
        return Reason::two_longitudes;
    case PositionFault::several_angles:
        return Reason::several_angles;
    case PositionFault::none:
    case PositionFault::unreadable:
    case PositionFault::out_of_range:
        break;
    }
    return Reason::none;
}

// The text of an angle as given: its word, or its pieces joined by a
// blank.
std::string_view angle_input(const AngleWords &angle, std::string &joined)
{
    // A single word is viewed where it stands; only several pieces are written to `joined`. That
    // string must then stay unchanged in place as long as the view is used.
    if (angle.count < 2)
        return angle.count == 1 ? angle.words[0] : std::string_view();
    joined.assign(angle.words[0]);
    for (int i = 1; i < angle.count; ++i) {
        joined += ' ';
        joined.append(angle.words[i]);
    }
    return joined;
}

}  // namespace

void answer_position(const std::string_view *words, size_t count, int precision,
                     Position &position)
{
    AngleWords angles[2];
    // The count was judged before: these are one position's words.
    if (!split_position(words, count, angles))
        angles[0].count = angles[1].count = 0;
    // Indexed by the order of the angles as given, not by axis; which one is the latitude is known
    // only after reading.
    std::string_view input[2];
    for (int i = 0; i < 2; ++i)
        input[i] = angle_input(angles[i], position.joined[i]);
    PositionReading reading;
    read_position(angles, reading);
    if (reading.fault != PositionFault::none) {
        position.error = reading.on_latitude ? Error::invalid_latitude : Error::invalid_longitude;
        position.reason = reason_of(reading.fault);
        (reading.on_latitude ? position.latitude_input : position.longitude_input) =
            input[reading.at];
        return;
    }
    // With the longitude given first, latitude_at is 1: the latitude's text is input[1] and the
    // longitude's input[0]. Both are set before encoding, so that a range error found there has
    // its text to quote.
    position.latitude_input = input[reading.latitude_at];
    position.longitude_input = input[1 - reading.latitude_at];
    position.latitude_angle = reading.latitude;
    position.longitude_angle = reading.longitude;
    switch (geo::encode_exact(reading.latitude, reading.longitude, precision,
                              position.locator, position.latitude, position.longitude)) {
    case geo::Encoded::ok:
        position.error = Error::none;
        break;
    case geo::Encoded::bad_latitude:
        position.error = Error::invalid_latitude;
        break;
    case geo::Encoded::bad_longitude:
    case geo::Encoded::bad_precision:  // --precision takes none such
        position.error = Error::invalid_longitude;
        break;
    }
}

}  // namespace zarv
