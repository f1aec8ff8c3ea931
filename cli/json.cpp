// JSON (RFC 8259): one object per answer, on one line.
#include <cstdio>

#include "cli/numbers.hpp"
#include "cli/utf8.hpp"
#include "cli/writer.hpp"

namespace zarv {

namespace {

// A JSON string of `text`: quotes, backslashes and control bytes escaped,
// each maximal subpart of an ill-formed UTF-8 sequence replaced by one
// U+FFFD. A long text is written in pieces, the sink handing each on.
void put_string(Sink &sink, std::string_view text)
{
    std::string &out = sink.text;
    out += '"';
    const char *s = text.data();
    const size_t n = text.size();
    size_t piece_end = 0;
    for (size_t i = 0; i < n;) {
        if (i >= piece_end) {
            sink.spill();
            piece_end = i + Sink::block_size / 8;
        }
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
            out.append(s + i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            i += utf8_ill_formed(s + i, n - i);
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

void put_error(Sink &sink, long line, Error error, std::string_view input)
{
    std::string &out = sink.text;
    open_answer(out, line);
    out += "\"error\":\"";
    out += error_text(error);
    out += "\",\"input\":";
    put_string(sink, input);
    out += "}\n";
}

// Positions and edges of locators recur from answer to answer.
void put_position(std::string &out, const char *name, double value)
{
    put_name(out, name);
    put_recurring_number(out, value);
}

// A valid station's locator, which is plain letters and digits.
void put_station_members(std::string &out, const Station &station)
{
    const geo::Area &area = station.area;
    out += "\"locator\":\"";
    out += station.locator;
    out += '"';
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

void begin_json(Kind, bool, const Settings &, Sink &) {}

void coordinates_json(long line, const Station &station, const Settings &, Sink &sink)
{
    if (station.error != Error::none)
        return put_error(sink, line, station.error, station.input);
    std::string &out = sink.text;
    open_answer(out, line);
    put_station_members(out, station);
    out += "}\n";
}

void pair_json(long line, const Pair &pair, const Settings &settings, Sink &sink)
{
    if (const Station *fault = first_fault(pair))
        return put_error(sink, line, fault->error, fault->input);
    std::string &out = sink.text;
    open_answer(out, line);
    out += "\"a\":";
    put_station(out, pair.a);
    out += ",\"b\":";
    put_station(out, pair.b);
    const bool courses = courses_defined(pair);
    put_distance(out, "distance", settings, pair.distance);
    put_course(out, "bearing_ab", courses, pair.bearing_ab);
    put_course(out, "bearing_ba", courses, pair.bearing_ba);
    put_distance(out, "long_path_distance", settings, pair.long_distance);
    put_course(out, "long_path_bearing_ab", courses, pair.long_bearing_ab);
    put_course(out, "long_path_bearing_ba", courses, pair.long_bearing_ba);
    out += "}\n";
}

void position_json(long line, const Position &position, const Settings &, Sink &sink)
{
    if (position.error != Error::none)
        return put_error(sink, line, position.error,
                         position.error == Error::invalid_latitude ? position.latitude_input
                                                                   : position.longitude_input);
    std::string &out = sink.text;
    open_answer(out, line);
    out += "\"latitude\":";
    put_number(out, position.latitude);
    put_member(out, "longitude", position.longitude);
    out += ",\"locator\":\"";
    out += position.locator;
    out += "\"}\n";
}

void miscount_json(long line, Kind, int count, int wanted, const Settings &, Sink &sink)
{
    std::string &out = sink.text;
    open_answer(out, line);
    out += "\"error\":\"";
    out += miscount_text(count, wanted);
    out += "\"}\n";
}

}  // namespace

const Writer json_writer = {"json",        false,         begin_json, coordinates_json,
                             pair_json,     position_json, miscount_json};

}  // namespace zarv
