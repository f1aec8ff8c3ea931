// CSV (RFC 4180): a header line, then one row per answer.
#include <string>

#include "cli/numbers.hpp"
#include "cli/writer.hpp"

namespace zarv {

namespace {

// A field is quoted when it holds a comma, a double quote, CR or LF, and
// its quotes are doubled; its bytes are otherwise written as they are. A
// long field is written in pieces, the sink handing each on.
void put_field(Sink &sink, std::string_view text)
{
    std::string &out = sink.text;
    const size_t piece = Sink::block_size / 4;
    bool quoted = false;
    for (size_t at = 0; at < text.size() && !quoted; at += piece)
        quoted = text.substr(at, piece).find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted)
        out += '"';
    for (size_t at = 0; at < text.size(); at += piece) {
        sink.spill();
        const std::string_view part = text.substr(at, piece);
        if (!quoted) {
            out += part;
            continue;
        }
        for (char c : part) {
            if (c == '"')
                out += '"';
            out += c;
        }
    }
    if (quoted)
        out += '"';
}

void put_numbers(std::string &out, std::initializer_list<double> values)
{
    for (double v : values) {
        out += ',';
        put_number(out, v);
    }
}

// Positions and edges of locators recur from row to row.
void put_positions(std::string &out, std::initializer_list<double> values)
{
    for (double v : values) {
        out += ',';
        put_recurring_number(out, v);
    }
}

// Columns of each kind, after the line number; a distance's name carries
// the unit, as in "distance_km".
int columns(Kind kind)
{
    switch (kind) {
    case Kind::coordinates:
        return 8;
    case Kind::pair:
        return 13;
    case Kind::position:
        return 4;
    }
    return 0;
}

void begin_csv(Kind kind, bool lines, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    const std::string unit = settings.unit->name;
    if (lines)
        out += "line,";
    switch (kind) {
    case Kind::coordinates:
        out += "locator,latitude,longitude,south,north,west,east";
        break;
    case Kind::pair:
        out += "a,b,latitude_a,longitude_a,latitude_b,longitude_b,distance_" + unit +
               ",bearing_ab,bearing_ba,long_path_distance_" + unit +
               ",long_path_bearing_ab,long_path_bearing_ba";
        break;
    case Kind::position:
        out += "latitude,longitude,locator";
        break;
    }
    out += ",error\n";
}

// The line number column, when the answer has one.
void put_line_number(std::string &out, long line)
{
    if (line > 0) {
        out += std::to_string(line);
        out += ',';
    }
}

// A refusal: `input` in column `column` (from 0) of a row of `count`
// columns, `error` in the last, every other field empty.
void put_refusal(Sink &sink, long line, int count, int column, std::string_view input,
                 std::string_view error)
{
    std::string &out = sink.text;
    put_line_number(out, line);
    for (int c = 0; c < count - 1; ++c) {
        if (c == column)
            put_field(sink, input);
        out += ',';
    }
    put_field(sink, error);
    out += '\n';
}

void coordinates_csv(long line, const Station &station, const Settings &, Sink &sink)
{
    if (station.error != Error::none)
        return put_refusal(sink, line, columns(Kind::coordinates), 0, station.input,
                           error_text(station.error));
    std::string &out = sink.text;
    const geo::Area &area = station.area;
    put_line_number(out, line);
    out += station.locator;
    put_positions(out, {area.latitude, area.longitude, area.south, area.north,
                        area.west, area.east});
    out += ",\n";
}

void pair_csv(long line, const Pair &pair, const Settings &, Sink &sink)
{
    if (const Station *fault = first_fault(pair))
        return put_refusal(sink, line, columns(Kind::pair), fault == &pair.a ? 0 : 1,
                           fault->input, error_text(fault->error));
    std::string &out = sink.text;
    put_line_number(out, line);
    out += pair.a.locator;
    out += ',';
    out += pair.b.locator;
    const geo::Area &a = pair.a.area, &b = pair.b.area;
    put_positions(out, {a.latitude, a.longitude, b.latitude, b.longitude});
    put_numbers(out, {pair.distance});
    if (!courses_defined(pair)) {
        out += ",,";
        put_numbers(out, {pair.long_distance});
        out += ",,,\n";
        return;
    }
    put_numbers(out, {pair.bearing_ab, pair.bearing_ba, pair.long_distance,
                      pair.long_bearing_ab, pair.long_bearing_ba});
    out += ",\n";
}

void position_csv(long line, const Position &position, const Settings &, Sink &sink)
{
    if (position.error == Error::invalid_latitude)
        return put_refusal(sink, line, columns(Kind::position), 0, position.latitude_input,
                           error_text(position.error));
    if (position.error != Error::none)
        return put_refusal(sink, line, columns(Kind::position), 1, position.longitude_input,
                           error_text(position.error));
    std::string &out = sink.text;
    put_line_number(out, line);
    put_number(out, position.latitude);
    put_numbers(out, {position.longitude});
    out += ',';
    out += position.locator;
    out += ",\n";
}

void miscount_csv(long line, Kind kind, int count, int wanted, const Settings &, Sink &sink)
{
    put_refusal(sink, line, columns(kind), -1, "", miscount_text(count, wanted));
}

}  // namespace

const Writer csv_writer = {"csv",        false,        begin_csv,   coordinates_csv,
                           pair_csv,     position_csv, miscount_csv};

}  // namespace zarv
