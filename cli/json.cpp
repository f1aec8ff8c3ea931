// JSON (RFC 8259): one object per answer, on one line.
#include <cstdio>

#include "cli/numbers.hpp"
#include "cli/utf8.hpp"
#include "cli/writer.hpp"

namespace zarv {

namespace {

// A JSON string of `text`: quotes, backslashes and control bytes escaped,
// each byte that is not part of well-formed UTF-8 replaced by U+FFFD.
void put_string(std::string &out, const std::string &text)
{
    out += '"';
    const char *s = text.data();
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = byte_at(s, i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
            ++i;
        } else if (const size_t length = utf8_sequence(s + i, n - i)) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
}

// The name of a member after the first: `name`, or `name`_`unit`.
void put_name(std::string &out, const char *name, const char *unit = nullptr)
{
    out += ",\"";
    out += name;
    if (unit != nullptr) {
        out += '_';
        out += unit;
    }
    out += "\":";
}

void put_member(std::string &out, const char *name, double value)
{
    put_name(out, name);
    put_number(out, value);
}

// A course, or null where there is none.
void put_course(std::string &out, const char *name, bool defined, double value)
{
    if (defined)
        return put_member(out, name, value);
    put_name(out, name);
    out += "null";
}

// A distance's member name carries its unit: "distance_km".
void put_distance(std::string &out, const char *name, const Settings &settings,
                  double value)
{
    put_name(out, name, settings.unit->name);
    put_number(out, value);
}

// Opens an answer's object, with its line number first when it has one;
// the caller writes the first member after it without a comma.
void open_answer(std::string &out, long line)
{
    out += '{';
    if (line > 0) {
        out += "\"line\":";
        out += std::to_string(line);
        out += ',';
    }
}

void put_error(std::string &out, long line, const char *error, const std::string &input)
{
    open_answer(out, line);
    out += "\"error\":\"";
    out += error;
    out += "\",\"input\":";
    put_string(out, input);
    out += "}\n";
}

// Positions and edges of locators recur from answer to answer.
void put_position(std::string &out, const char *name, double value)
{
    put_name(out, name);
    put_recurring_number(out, value);
}

void put_station_members(std::string &out, const Station &station)
{
    const geo::Area &area = station.area;
    out += "\"locator\":";
    put_string(out, station.locator);
    put_position(out, "latitude", area.latitude);
    put_position(out, "longitude", area.longitude);
    put_position(out, "south", area.south);
    put_position(out, "north", area.north);
    put_position(out, "west", area.west);
    put_position(out, "east", area.east);
}

void put_station(std::string &out, const Station &station)
{
    out += '{';
    put_station_members(out, station);
    out += '}';
}

void begin_json(Kind, bool, const Settings &, std::string &) {}

void coordinates_json(long line, const Station &station, const Settings &, std::string &out)
{
    if (!station.valid)
        return put_error(out, line, "invalid locator", station.input);
    open_answer(out, line);
    put_station_members(out, station);
    out += "}\n";
}

void pair_json(long line, const Pair &pair, const Settings &settings, std::string &out)
{
    for (const Station *s : {&pair.a, &pair.b})
        if (!s->valid)
            return put_error(out, line, "invalid locator", s->input);
    open_answer(out, line);
    out += "\"a\":";
    put_station(out, pair.a);
    out += ",\"b\":";
    put_station(out, pair.b);
    // Between one place and itself every course is as good as another.
    const bool courses = !pair.same;
    put_distance(out, "distance", settings, pair.distance);
    put_course(out, "bearing_ab", courses, pair.bearing_ab);
    put_course(out, "bearing_ba", courses, pair.bearing_ba);
    put_distance(out, "long_path_distance", settings, pair.long_distance);
    put_course(out, "long_path_bearing_ab", courses, pair.long_bearing_ab);
    put_course(out, "long_path_bearing_ba", courses, pair.long_bearing_ba);
    out += "}\n";
}

void position_json(long line, const Position &position, const Settings &, std::string &out)
{
    if (position.invalid == 1)
        return put_error(out, line, "invalid latitude", position.latitude_input);
    if (position.invalid != 0)
        return put_error(out, line, "invalid longitude", position.longitude_input);
    open_answer(out, line);
    out += "\"latitude\":";
    put_number(out, position.latitude);
    put_member(out, "longitude", position.longitude);
    out += ",\"locator\":\"";
    out += position.locator;
    out += "\"}\n";
}

void miscount_json(long line, Kind, int count, int wanted, const Settings &, std::string &out)
{
    open_answer(out, line);
    out += "\"error\":\"";
    out += miscount_text(count, wanted);
    out += "\"}\n";
}

}  // namespace

const Writer json_writer = {"json",        false,         begin_json, coordinates_json,
                             pair_json,     position_json, miscount_json};

}  // namespace zarv
