// The table: the framed reports of one locator and of two.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/answer/earth.hpp"
#include "cli/format/format.hpp"
#include "cli/output/glyphs.hpp"
#include "geo/geo.hpp"
#include "text/numbers.hpp"
#include "text/upper.hpp"

namespace zarv {

namespace {

constexpr const char *locator_error = "\aError in locator >%s<.\n";

constexpr const char *weekdays[] = {"Sun", "Mon", "Tue", "Wed",
                                    "Thu", "Fri", "Sat"};
constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The name at `index` of `names`, or "???" for an index out of range.
template <int N>
const char *name_of(const char *const (&names)[N], int index)
{
    return index >= 0 && index < N ? names[index] : "???";
}

// Weekday, month and two-digit day of `now`, as in "Sun Sep 06".
void date_stamp(const std::tm &now, char (&stamp)[11])
{
    char full[50];
    std::snprintf(full, sizeof full, "%s %s %02d %02d:%02d:%02d %4d\n",
                  name_of(weekdays, now.tm_wday), name_of(months, now.tm_mon),
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec,
                  now.tm_year + 1900);
    std::memcpy(stamp, full, sizeof stamp - 1);
    stamp[sizeof stamp - 1] = '\0';
}

char hemisphere(double value, char positive, char negative)
{
    return value >= 0.0 ? positive : negative;
}

// The angle text of a latitude or longitude, without its sign.
struct Angle {
    char text[geo::angle_text_size];
    explicit Angle(double degrees) { geo::angle_text(text, std::fabs(degrees)); }
};

// Each frame line is written in the source as it reads; cp437 turns it
// into the bytes the table is made of.
constexpr auto coordinates_top = cp437("╔═════════════════════════════╗\n");
constexpr auto coordinates_name = cp437("║ Coordinates >%s< are :  ║\n");
constexpr auto coordinates_latitude = cp437("║  Latitude  :%s %c   ║\n");
constexpr auto coordinates_longitude = cp437("║  Longitude :%s %c   ║\n");
constexpr auto coordinates_bottom = cp437("╚═════════════════════════════╝\n");

constexpr auto table_top = cp437("╔═════════════╦══════════════════════════════╗\n");
constexpr auto table_date = cp437("║ %s  ║   Station A      Station B   ║\n");
constexpr auto table_rule = cp437("╠═════════════╩══════════════════════════════╣\n");
// Each locator right-aligned in ten columns, as far as the angles below
// it reach: the classic six-character line, byte for byte, and room for
// ten characters.
constexpr auto table_locator = cp437("║ Locator     : %10s     %10s    ║\n");
constexpr auto table_longitude = cp437("║ Longitude   : %s %c  %s %c ║\n");
constexpr auto table_latitude = cp437("║ Latitude    : %s %c  %s %c ║\n");
constexpr auto table_bearing = cp437("║ Bearing     : %s    %s   ║\n");
// The unit's name is padded so that the line keeps its width.
constexpr auto table_distance = cp437("║ Distance    : %9.1lf %-19s║\n");
constexpr auto table_long_bearing = cp437("║ LP bearing  : %s    %s   ║\n");
constexpr auto table_long_distance = cp437("║ LP distance : %9.1lf %-19s║\n");
constexpr auto table_long_unknown = cp437("║ LP distance :         ? %-19s║\n");
constexpr auto table_bottom = cp437("╚════════════════════════════════════════════╝\n");

constexpr auto position_top = coordinates_top;
constexpr auto position_name = cp437("║ Locator of the position :   ║\n");
constexpr auto position_latitude = coordinates_latitude;
constexpr auto position_longitude = coordinates_longitude;
constexpr auto position_locator = cp437("║  Locator   :  %-10s    ║\n");
constexpr auto position_bottom = coordinates_bottom;

// The sun's boxes: one place's, and two places' with their greyline, and
// the list of squares within a distance. Each line is the frame around a
// text padded to the box's width, which holds code page 437 bytes only
// (the degree sign one of them).
constexpr int sun_width = 33, sun_pair_width = 45;
constexpr auto sun_top = cp437("╔═════════════════════════════════╗\n");
constexpr auto sun_bottom = cp437("╚═════════════════════════════════╝\n");
constexpr auto sun_pair_top = cp437("╔═════════════════════════════════════════════╗\n");
constexpr auto sun_pair_rule = cp437("╠═════════════════════════════════════════════╣\n");
constexpr auto sun_pair_bottom = cp437("╚═════════════════════════════════════════════╝\n");
constexpr auto box_side = cp437("║");
// The pieces of a box of any width.
constexpr auto box_rule = cp437("═");
constexpr auto box_top_left = cp437("╔"), box_top_right = cp437("╗");
constexpr auto box_bottom_left = cp437("╚"), box_bottom_right = cp437("╝");

// A box's top or bottom: `width` rules between its corners.
void box_edge(std::string &out, Charset charset, const char *left, int width, const char *right)
{
    std::string edge = left;
    for (int i = 0; i < width; ++i)
        edge += box_rule.c_str();
    edge += right;
    edge += "\n";
    put_text(out, charset, edge.c_str());
}

void box_line(std::string &out, Charset charset, int width, const char *text)
{
    char padded[64];
    std::snprintf(padded, sizeof padded, "%-*.*s", width, width, text);
    put_line(out, charset, "%s%s%s\n", box_side.c_str(), padded, box_side.c_str());
}

// "07:58", and "23:40 -1d" or "00:10 +1d" on the day before or after;
// "-" where the event does not happen.
void sun_time_text(char (&text)[16], const SunTime &time)
{
    if (!time.has) {
        std::snprintf(text, sizeof text, "-");
        return;
    }
    std::snprintf(text, sizeof text, "%02d:%02d", time.minute / 60 % 100, time.minute % 60);
    if (time.day_offset != 0)
        std::snprintf(text + 5, sizeof text - 5, " %+dd", time.day_offset % 10);
}

// The sun's highest, rounded to the minute of arc from the value as
// computed: "15\xF8""03'", "-3\xF8""12'". It is the one angle of the
// tables that is rounded, as it always has been: the sun's place is good
// to well under a minute, and truncating would show the minute below.
void altitude_text(char (&text)[16], double degrees)
{
    const long minutes = std::lround(std::fabs(degrees) * 60);
    std::snprintf(text, sizeof text, "%s%ld\xF8%02ld'", degrees < 0 && minutes > 0 ? "-" : "",
                  minutes / 60 % 1000, minutes % 60);
}

// A state in words: the data formats' name, its underscores blanks; in
// `text`, or where that is longer than `room`, up to its last blank that
// fits there and the rest in `more`.
struct StateWords {
    char text[24], more[24] = {};
    StateWords(geo::SunDay::State state, int room)
    {
        std::snprintf(text, sizeof text, "%s", sun_state_name(state));
        for (char &c : text)
            c = c == '_' ? ' ' : c;
        const int length = static_cast<int>(std::strlen(text));
        int blank = length > room ? std::min(room, length - 1) : 0;
        while (blank > 0 && text[blank] != ' ')
            --blank;
        if (blank > 0) {
            std::snprintf(more, sizeof more, "%s", text + blank + 1);
            text[blank] = '\0';
        }
    }
};

// The rows of the times, for one place or two.
void sun_rows(std::string &out, Charset charset, int width, const SunPlace *places, int count)
{
    struct Row {
        const char *name;
        SunTime SunPlace::*time;
    };
    const Row rows[] = {{"Dawn", &SunPlace::dawn},     {"Sunrise", &SunPlace::sunrise},
                        {"Noon", &SunPlace::noon},     {"Sunset", &SunPlace::sunset},
                        {"Dusk", &SunPlace::dusk}};
    char line[64], value[2][16];
    for (const Row &r : rows) {
        for (int i = 0; i < count; ++i)
            sun_time_text(value[i], places[i].*r.time);
        std::snprintf(line, sizeof line, "  %-10s:  %-14s%s", r.name, value[0],
                      count > 1 ? value[1] : "");
        box_line(out, charset, width, line);
    }
    for (int i = 0; i < count; ++i)
        altitude_text(value[i], places[i].highest);
    std::snprintf(line, sizeof line, "  %-10s:  %-14s%s", "Highest", value[0],
                  count > 1 ? value[1] : "");
    box_line(out, charset, width, line);
    // A state has its column less a blank, and goes on in the next row
    // where it is longer.
    const StateWords first(places[0].state, count > 1 ? 13 : width - 16);
    const StateWords second(places[count - 1].state, width - 30);
    std::snprintf(line, sizeof line, "  %-10s:  %-14s%s", "State", first.text,
                  count > 1 ? second.text : "");
    box_line(out, charset, width, line);
    if (first.more[0] != '\0' || (count > 1 && second.more[0] != '\0')) {
        std::snprintf(line, sizeof line, "  %-10s   %-14s%s", "", first.more,
                      count > 1 ? second.more : "");
        box_line(out, charset, width, line);
    }
}

void sun_table(long, Kind kind, const SunAnswer &answer, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    const Charset charset = settings.charset;
    const char *date = answer.date_text;
    char line[64];
    if (kind != Kind::pair) {
        // A locator of ten characters at most: letters and digits.
        const char *name = kind == Kind::position ? answer.position->locator
                                                  : answer.station_a->locator;
        put_text(out, charset, sun_top.c_str());
        std::snprintf(line, sizeof line, " Sun at %s on %s", name, date);
        box_line(out, charset, sun_width, line);
        box_line(out, charset, sun_width, " Times in UTC");
        sun_rows(out, charset, sun_width, &answer.a, 1);
        put_text(out, charset, sun_bottom.c_str());
        return;
    }
    put_text(out, charset, sun_pair_top.c_str());
    std::snprintf(line, sizeof line, " UTC %s    %-14s%s", date, answer.station_a->locator,
                  answer.station_b->locator);
    box_line(out, charset, sun_pair_width, line);
    put_text(out, charset, sun_pair_rule.c_str());
    const SunPlace places[2] = {answer.a, answer.b};
    sun_rows(out, charset, sun_pair_width, places, 2);
    put_text(out, charset, sun_pair_rule.c_str());
    if (answer.greyline_count == 0)
        box_line(out, charset, sun_pair_width, "  Greyline  :  none");
    for (int i = 0; i < answer.greyline_count; ++i) {
        const SunStretch &g = answer.greyline[i];
        char start[16], end[16];
        sun_time_text(start, g.start);
        sun_time_text(end, g.end);
        std::snprintf(line, sizeof line, "  Greyline  :  %s - %s  %d min", start, end,
                      g.minutes % 10000);
        box_line(out, charset, sun_pair_width, line);
    }
    put_text(out, charset, sun_pair_bottom.c_str());
}

void begin_table(Kind, bool, const Settings &, Sink &) {}

// One locator's box: 29 columns between its sides, the classic box, for
// a locator of up to six characters; a longer one widens it, so that its
// name line keeps its two blanks before the side.
constexpr int coordinates_width = 29;

void coordinates_table(long, const Station &station, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    const Charset charset = settings.charset;
    const geo::Area &area = station.area;
    // A decoded locator: ten letters and digits at most.
    const int length = static_cast<int>(std::strlen(station.locator));
    if (length == 6) {
        // The classic box, its lines made once in the source: a run of
        // one locator is nearly all start-up, and this is most of what
        // it does.
        put_text(out, charset, coordinates_top.c_str());
        put_echo(out, charset, coordinates_name.c_str(), station.locator);
        put_line(out, charset, coordinates_latitude.c_str(), Angle(area.latitude).text,
                 hemisphere(area.latitude, 'N', 'S'));
        put_line(out, charset, coordinates_longitude.c_str(), Angle(area.longitude).text,
                 hemisphere(area.longitude, 'E', 'W'));
        put_text(out, charset, coordinates_bottom.c_str());
        return;
    }
    const int width = std::max(coordinates_width, length + 23);
    box_edge(out, charset, box_top_left.c_str(), width, box_top_right.c_str());
    const std::string name = box_side.c_str() + std::string(" Coordinates >%s< are :") +
                             std::string(static_cast<size_t>(width - 21 - length), ' ') +
                             box_side.c_str() + "\n";
    put_echo(out, charset, name.c_str(), station.locator);
    char line[64];
    std::snprintf(line, sizeof line, "  Latitude  :%s %c", Angle(area.latitude).text,
                  hemisphere(area.latitude, 'N', 'S'));
    box_line(out, charset, width, line);
    std::snprintf(line, sizeof line, "  Longitude :%s %c", Angle(area.longitude).text,
                  hemisphere(area.longitude, 'E', 'W'));
    box_line(out, charset, width, line);
    box_edge(out, charset, box_bottom_left.c_str(), width, box_bottom_right.c_str());
}

void pair_table(long, const Pair &pair, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    const Charset charset = settings.charset;

    char stamp[11];
    date_stamp(settings.date, stamp);
    const geo::Area &a = pair.a.area, &b = pair.b.area;
    // Once an option is given, a pair of no one course (exactly opposite
    // centres) shows none, as the data formats write none; without one,
    // the courses the arithmetic gives, as the table always has.
    const bool options = settings.options_given;
    const bool courses = !options || courses_defined(pair);
    char ab[geo::angle_text_size], ba[geo::angle_text_size];
    geo::angle_text(ab, courses ? pair.bearing_ab : NAN);
    geo::angle_text(ba, courses ? pair.bearing_ba : NAN);
    const char *unit = settings.unit->name;

    put_text(out, charset, table_top.c_str());
    put_line(out, charset, table_date.c_str(), stamp);
    put_text(out, charset, table_rule.c_str());
    // Both texts decoded, so they are up to ten plain letters and digits.
    put_line(out, charset, table_locator.c_str(), pair.a.locator, pair.b.locator);
    put_line(out, charset, table_longitude.c_str(), Angle(a.longitude).text,
             hemisphere(a.longitude, 'E', 'W'), Angle(b.longitude).text,
             hemisphere(b.longitude, 'E', 'W'));
    put_line(out, charset, table_latitude.c_str(), Angle(a.latitude).text,
             hemisphere(a.latitude, 'N', 'S'), Angle(b.latitude).text,
             hemisphere(b.latitude, 'N', 'S'));
    put_line(out, charset, table_bearing.c_str(), ab, ba);
    put_line(out, charset, table_distance.c_str(), pair.distance, unit);
    if (settings.long_path) {
        // A long path of no one course (exactly opposite centres, or on
        // the ellipsoid where many geodesics tie) shows its angles as not
        // known, as the data formats do, and one of no length its length.
        const bool long_courses = long_courses_defined(pair);
        geo::angle_text(ab, long_courses ? pair.long_bearing_ab : NAN);
        geo::angle_text(ba, long_courses ? pair.long_bearing_ba : NAN);
        put_line(out, charset, table_long_bearing.c_str(), ab, ba);
        if (pair.long_defined)
            put_line(out, charset, table_long_distance.c_str(), pair.long_distance, unit);
        else
            put_line(out, charset, table_long_unknown.c_str(), unit);
    }
    put_text(out, charset, table_bottom.c_str());
}

void position_table(long, const Position &position, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    const Charset charset = settings.charset;
    // The angles and hemispheres of a position typed are those of the
    // values written, truncated, never those of the doubles they read as.
    char latitude[geo::angle_text_size], longitude[geo::angle_text_size];
    geo::exact_angle_text(latitude, position.latitude_angle);
    geo::exact_angle_text(longitude, position.longitude_angle);
    put_text(out, charset, position_top.c_str());
    put_text(out, charset, position_name.c_str());
    put_line(out, charset, position_latitude.c_str(), latitude,
             geo::exact_is_negative(position.latitude_angle) ? 'S' : 'N');
    put_line(out, charset, position_longitude.c_str(), longitude,
             geo::exact_is_negative(position.longitude_angle) ? 'W' : 'E');
    put_line(out, charset, position_locator.c_str(), position.locator);
    put_text(out, charset, position_bottom.c_str());
}

// The error line: the locator upper-cased, or the number, as given.
// Words of the command line hold no NUL, so their texts end where they do.
void fault_table(long, Kind, const Fault &fault, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    const Charset charset = settings.charset;
    switch (fault.error) {
    case Error::none:
    case Error::miscount:  // the table answers the command line only
    case Error::short_row:
    case Error::unclosed_quote:
        return;
    case Error::same_locators:
        return put_line(out, charset, "Locators are the same.\n");
    case Error::invalid_latitude:
    case Error::invalid_longitude: {
        // Today's line, and where the form says more, why.
        // The input is echoed unchanged, the rest converted as any text.
        std::string line = fault.error == Error::invalid_latitude ? "\aError in latitude >%s<"
                                                                  : "\aError in longitude >%s<";
        if (fault.reason != Reason::none)
            line = line + ": " + reason_text(fault.reason);
        return put_echo(out, charset, (line + ".\n").c_str(), std::string(fault.input).c_str());
    }
    case Error::invalid_locator:
    case Error::home_unset:
    case Error::home_invalid:
    case Error::not_six:
        return put_echo(out, charset, locator_error, upper_case(fault.text).c_str());
    }
}

constexpr int within_width = 44;
constexpr auto within_top = cp437("╔════════════════════════════════════════════╗\n");
constexpr auto within_rule = cp437("╠════════════════════════════════════════════╣\n");
constexpr auto within_bottom = cp437("╚════════════════════════════════════════════╝\n");

void begin_within_table(const WithinCentre &centre, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    const Charset charset = settings.charset;
    char line[96];
    put_text(out, charset, within_top.c_str());
    if (centre.station != nullptr) {
        std::snprintf(line, sizeof line, " Within %.1f %s of %s", centre.distance,
                      settings.unit->name, centre.station->locator);
        box_line(out, charset, within_width, line);
    } else {
        // The position's angles as written, as its own table has them.
        const Position &p = *centre.position;
        std::snprintf(line, sizeof line, " Within %.1f %s of the position", centre.distance,
                      settings.unit->name);
        box_line(out, charset, within_width, line);
        char angle[geo::angle_text_size];
        std::snprintf(line, sizeof line, "  Latitude  :%s %c",
                      geo::exact_angle_text(angle, p.latitude_angle),
                      geo::exact_is_negative(p.latitude_angle) ? 'S' : 'N');
        box_line(out, charset, within_width, line);
        std::snprintf(line, sizeof line, "  Longitude :%s %c",
                      geo::exact_angle_text(angle, p.longitude_angle),
                      geo::exact_is_negative(p.longitude_angle) ? 'W' : 'E');
        box_line(out, charset, within_width, line);
    }
    put_text(out, charset, within_rule.c_str());
    box_line(out, charset, within_width, " Locator        Nearest      Bearing");
}

// A square: its locator, its nearest distance and the course to its
// centre (blank where there is none).
void within_table(const WithinSquare &square, const Settings &settings, Sink &sink)
{
    char bearing[geo::angle_text_size] = "           ";
    if (square.has_bearing)
        geo::angle_text(bearing, square.bearing);
    // One line in one go, as the list may hold millions: 44 columns
    // between the rules, the locator, distance and unit padded to theirs.
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%s %-10s  %9.1f %-3s    %s   %s\n",
                                box_side.c_str(), square.locator, square.nearest,
                                settings.unit->name, bearing, box_side.c_str());
    if (n == within_width + 3)
        return put_text(sink.text, settings.charset, line);
    // A distance wider than its column (on a far larger earth): the line
    // cut to the box.
    std::snprintf(line, sizeof line, " %-10s  %9.1f %-3s    %s", square.locator, square.nearest,
                  settings.unit->name, bearing);
    box_line(sink.text, settings.charset, within_width, line);
}

void end_within_table(const WithinCentre &, long count, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    const Charset charset = settings.charset;
    char line[64];
    put_text(out, charset, within_rule.c_str());
    std::snprintf(line, sizeof line, " %ld %s", count, count == 1 ? "square" : "squares");
    box_line(out, charset, within_width, line);
    put_text(out, charset, within_bottom.c_str());
}

// A mode's own answer: a box of its values by name (or by label, where a
// value has one), "name : value", each number as the data formats write
// it but a distance, which is written as the pair's table writes one, to
// a tenth and with its unit ("633.9 km"), and a value that is not there
// as "-". What came as typed is echoed as it came.
void fields_table(long line, Kind kind, const Property *fields, size_t count,
                  const Fault &fault, const Settings &settings, Sink &sink)
{
    if (fault.error != Error::none)
        return fault_table(line, kind, fault, settings, sink);
    std::string &out = sink.text;
    const Charset charset = settings.charset;
    std::vector<std::string> names(count), values(count);
    size_t name_width = 0, value_width = 0;
    for (size_t i = 0; i < count; ++i) {
        const Property &p = fields[i];
        if (p.label.empty())
            put_field_name(names[i], p.name, p.unit, settings);
        else
            names[i] = p.label;
        const Value &v = p.value;
        switch (v.type) {
        case Value::Type::number:
        case Value::Type::recurring:
            if (p.unit) {
                char distance[340];  // the largest double has 309 digits
                std::snprintf(distance, sizeof distance, "%.1f %s", v.number,
                              settings.unit->name);
                values[i] = distance;
            } else {
                put_number(values[i], v.number);
            }
            break;
        case Value::Type::text:
            values[i] = v.text;
            break;
        case Value::Type::kept:
            values[i].assign(v.kept->text, v.kept->length);
            break;
        case Value::Type::input:
        case Value::Type::decimal:
        case Value::Type::not_number:
            values[i] = std::string(v.input);
            break;
        case Value::Type::none:
            values[i] = "-";
            break;
        }
        name_width = std::max(name_width, names[i].size());
        value_width = std::max(value_width, values[i].size());
    }
    const size_t width = 1 + name_width + 3 + value_width + 1;
    std::string rule;
    for (size_t i = 0; i < width; ++i)
        rule += box_rule.c_str();
    put_text(out, charset, (box_top_left.c_str() + rule + box_top_right.c_str() + "\n").c_str());
    for (size_t i = 0; i < count; ++i) {
        const std::string head =
            box_side.c_str() + (" " + names[i]) + std::string(name_width - names[i].size(), ' ') +
            " : ";
        put_text(out, charset, head.c_str());
        const Value::Type type = fields[i].value.type;
        const bool typed = type == Value::Type::input || type == Value::Type::decimal ||
                           type == Value::Type::not_number;
        // Bytes of the value as typed are never the program's glyphs.
        if (typed)
            put_echo(out, charset, "%s", values[i].c_str());
        else
            put_text(out, charset, values[i].c_str());
        const std::string tail =
            std::string(value_width - values[i].size() + 1, ' ') + box_side.c_str() + "\n";
        put_text(out, charset, tail.c_str());
    }
    put_text(out, charset,
             (box_bottom_left.c_str() + rule + box_bottom_right.c_str() + "\n").c_str());
}

}  // namespace

constexpr Format table_format = [] {
    Format f{"table"};
    // The framed table's rules, which have always been zarv's.
    f.rules.six_only = true;
    f.rules.home_six = true;
    f.rules.refuse_same = true;
    f.rules.blank_line = true;
    f.rules.dated = true;
    f.rules.usage_on_out = true;
    f.rules.batch = false;
    f.rules.totals = true;
    f.begin = begin_table;
    f.coordinates = coordinates_table;
    f.pair = pair_table;
    f.position = position_table;
    f.fault = fault_table;
    f.sun = sun_table;
    f.begin_within = begin_within_table;
    f.within = within_table;
    f.end_within = end_within_table;
    f.fields = fields_table;
    return f;
}();

}  // namespace zarv
