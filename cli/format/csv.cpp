// CSV (RFC 4180): a header line, then one row per answer. Each kind's row
// begins with the columns of its words, so that a bad word is echoed in
// its own column.
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "cli/format/fields.hpp"
#include "cli/format/format.hpp"
#include "cli/format/row.hpp"
#include "cli/format/value.hpp"
#include "text/numbers.hpp"

namespace zarv {

namespace {

// A field is quoted when it holds a comma, a double quote, CR or LF, and
// its quotes are doubled; its bytes are otherwise written as they are.
// With a sink, a long field is written in pieces, the sink handing each
// on.
void put_field(std::string &out, std::string_view text, Sink *sink = nullptr)
{
    const size_t piece = Sink::block_size / 4;
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted)
        out += '"';
    for (size_t at = 0; at < text.size(); at += piece) {
        if (sink != nullptr)
            sink->spill();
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

void put_field(Sink &sink, std::string_view text)
{
    put_field(sink.text, text, &sink);
}

// A value that is not there is an empty field, and a text of letters and
// digits is never quoted.
constexpr ValueSyntax csv_values = {{}, 0, [](std::string &out, std::string_view text) {
                                        put_field(out, text);
                                    }};

// Whether a field is left out of a pair's row.
template <class Field>
constexpr bool skipped(const Field &field, bool pair_row)
{
    if constexpr (std::is_same_v<Field, StationField>)
        return pair_row && !field.in_pair_row;
    return false;
}

// The header's names of `Fields`, each after a comma but the first when
// `first`, with `suffix` ("_a") where given; a distance's name carries its
// unit. With `pair_row`, only the station fields a pair's row carries.
template <const auto &Fields>
void put_names(std::string &out, const Settings &settings, bool first,
               const char *suffix = nullptr, bool pair_row = false)
{
    each_field<Fields>([&](const auto &field, size_t) {
        if (skipped(field, pair_row))
            return;
        if (!first)
            out += ',';
        first = false;
        out += field.name;
        if (field.unit) {
            out += '_';
            out += settings.unit->name;
        }
        if (suffix != nullptr)
            out += suffix;
    });
}

template <const auto &Fields, class Answer>
void put_values(std::string &out, const Answer &answer, bool first, bool pair_row = false)
{
    each_field<Fields>([&](const auto &field, size_t) {
        if (skipped(field, pair_row))
            return;
        if (!first)
            out += ',';
        first = false;
        put_value<csv_values>(out, field.value(answer));
    });
}

// How many of the station fields a pair's row carries for each station.
constexpr int pair_row_fields()
{
    int n = 0;
    for (const StationField &f : station_fields)
        n += f.in_pair_row ? 1 : 0;
    return n;
}

// Columns of each kind before the error.
int columns(Kind kind, const Settings &settings)
{
    // The sun's: what names the place or places, the date, each place's
    // fields, and for a pair its greyline's four.
    constexpr int place = static_cast<int>(std::size(sun_place_fields));
    if (settings.sun)
        return kind == Kind::pair ? 2 + 1 + 2 * place + 4
               : kind == Kind::position ? 2 + 1 + place
                                        : 1 + 1 + place;
    switch (kind) {
    case Kind::coordinates:
        return static_cast<int>(std::size(station_fields));
    case Kind::pair:
        return 2 + 2 * pair_row_fields() + static_cast<int>(std::size(pair_fields));
    case Kind::position:
        return static_cast<int>(std::size(position_fields));
    }
    return 0;
}

// The line number column, when the answer has one.
void put_line_number(std::string &out, long line)
{
    if (line > 0) {
        put_line_digits(out, line);
        out += ',';
    }
}

// The sun's header: what names the place or places, the date, each
// place's fields (with its station's suffix for a pair), and the first
// stretch of greyline a pair shares with the count of them.
void begin_sun_csv(Kind kind, const Settings &settings, std::string &out)
{
    out += kind == Kind::pair ? "a,b" : kind == Kind::position ? "latitude,longitude" : "locator";
    out += ",date";
    if (kind == Kind::pair) {
        put_names<sun_place_fields>(out, settings, false, "_a");
        put_names<sun_place_fields>(out, settings, false, "_b");
        out += ",greyline_start,greyline_end,greyline_minutes,greyline_count";
    } else {
        put_names<sun_place_fields>(out, settings, false);
    }
    out += ",error\n";
}

void begin_csv(Kind kind, bool lines, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    if (lines)
        out += "line,";
    if (settings.sun)
        return begin_sun_csv(kind, settings, out);
    switch (kind) {
    case Kind::coordinates:
        put_names<station_fields>(out, settings, true);
        break;
    case Kind::pair:
        // The stations by their locators, then their positions.
        out += "a,b";
        put_names<station_fields>(out, settings, false, "_a", true);
        put_names<station_fields>(out, settings, false, "_b", true);
        put_names<pair_fields>(out, settings, false);
        break;
    case Kind::position:
        put_names<position_fields>(out, settings, true);
        break;
    }
    out += ",error\n";
}

void coordinates_csv(long line, const Station &station, const Settings &, Sink &sink)
{
    std::string &out = sink.text;
    put_line_number(out, line);
    put_values<station_fields>(out, station, true);
    out += ",\n";
}

void pair_csv(long line, const Pair &pair, const Settings &, Sink &sink)
{
    std::string &out = sink.text;
    put_line_number(out, line);
    out += pair.a.locator;
    out += ',';
    out += pair.b.locator;
    put_values<station_fields>(out, pair.a, false, true);
    put_values<station_fields>(out, pair.b, false, true);
    put_values<pair_fields>(out, pair, false);
    out += ",\n";
}

void position_csv(long line, const Position &position, const Settings &, Sink &sink)
{
    std::string &out = sink.text;
    put_line_number(out, line);
    put_values<position_fields>(out, position, true);
    out += ",\n";
}

// A value of a grid pair's row, written the quick way (a course where
// there is none is an empty field); null for a number the quick way does
// not write.
inline __attribute__((always_inline)) char *put_quick(char *w, const Value &value)
{
    return value.type == Value::Type::none ? w : put_quick_number(w, value);
}

// The most a grid pair's row takes, with the overrun of its last copy:
// the line number, both locators, both stations' positions and the path.
constexpr int grid_row_room = line_digits_room + 2 * (grid_locator_length + 1) +
                              2 * pair_row_fields() * (1 + kept_room) +
                              static_cast<int>(std::size(pair_fields)) * (1 + short_number_room) +
                              2;

bool grid_pair_csv(long line, const GridPair &pair, const Settings &, Sink &sink)
{
    char row[grid_row_room];
    char *w = row;
    bool quick = true;
    const auto put = [&](const Value &value) __attribute__((always_inline)) {
        *w++ = ',';
        char *end = put_quick(w, value);
        quick = quick && end != nullptr;
        w = end != nullptr ? end : w;
    };
    if (line > 0) {
        static CountDigits lines;
        w = lines.put(w, line);
        *w++ = ',';
    }
    w = put_grid_locator(w, pair.a.locator);
    *w++ = ',';
    w = put_grid_locator(w, pair.b.locator);
    // Each field's value by a constant pointer, so that it is inlined.
    for (const GridStation *station : {&pair.a, &pair.b}) {
        each_field<station_fields>([&](const auto &, auto i) {
            constexpr auto get = station_fields[i].grid;
            if constexpr (station_fields[i].in_pair_row)
                put(get(*station));
        });
    }
    each_field<pair_fields>([&](const auto &, auto i) {
        constexpr auto get = pair_fields[i].value;
        put(get(pair));
    });
    if (!quick)
        return false;
    *w++ = ',';
    *w++ = '\n';
    sink.text.append(row, static_cast<size_t>(w - row));
    return true;
}

// The word at fault in its own column, the error in the last, every
// other field empty.
void fault_csv(long line, Kind kind, const Fault &fault, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    put_line_number(out, line);
    for (int c = 0; c < columns(kind, settings); ++c) {
        if (c == fault.word)
            put_field(sink, fault.input);
        out += ',';
    }
    put_field(sink, error_text(fault));
    out += '\n';
}

// A log's answers: the record's words, each station's fields with its
// suffix, the path.
void begin_contacts_csv(const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    put_names<contact_head_fields>(out, settings, true);
    put_names<contact_end_fields>(out, settings, false, "_a");
    put_names<contact_end_fields>(out, settings, false, "_b");
    put_names<contact_path_fields>(out, settings, false);
    out += '\n';
}

void contact_csv(const Contact &contact, const Settings &, Sink &sink)
{
    std::string &out = sink.text;
    put_values<contact_head_fields>(out, contact, true);
    put_values<contact_end_fields>(out, contact.a, false);
    put_values<contact_end_fields>(out, contact.b, false);
    put_values<contact_path_fields>(out, contact, false);
    out += '\n';
}

void sun_csv(long line, Kind kind, const SunAnswer &answer, const Settings &, Sink &sink)
{
    std::string &out = sink.text;
    put_line_number(out, line);
    if (kind == Kind::pair) {
        out += answer.station_a->locator;
        out += ',';
        out += answer.station_b->locator;
        out += ',';
        out += answer.date_text;
        put_values<sun_place_fields>(out, answer.a, false);
        put_values<sun_place_fields>(out, answer.b, false);
        if (answer.greyline_count > 0) {
            const SunStretch &g = answer.greyline[0];
            out += ',';
            out += g.start.iso;
            out += ',';
            out += g.end.iso;
            out += ',';
            put_line_digits(out, g.minutes);
        } else {
            out += ",,,";
        }
        out += ',';
        put_line_digits(out, answer.greyline_count);
    } else {
        if (kind == Kind::position) {
            put_number(out, answer.position->latitude);
            out += ',';
            put_number(out, answer.position->longitude);
        } else {
            out += answer.station_a->locator;
        }
        out += ',';
        out += answer.date_text;
        put_values<sun_place_fields>(out, answer.a, false);
    }
    out += ",\n";
}

// The squares within a distance: a header, then a row each.
void begin_within_csv(const WithinCentre &, const Settings &settings, Sink &sink)
{
    put_names<within_fields>(sink.text, settings, true);
    sink.text += '\n';
}

void within_csv(const WithinSquare &square, const Settings &, Sink &sink)
{
    put_values<within_fields>(sink.text, square, true);
    sink.text += '\n';
}

}  // namespace

constexpr Format csv_format = [] {
    Format f("csv");
    f.begin = begin_csv;
    f.coordinates = coordinates_csv;
    f.pair = pair_csv;
    f.position = position_csv;
    f.fault = fault_csv;
    f.grid_pair = grid_pair_csv;
    f.begin_contacts = begin_contacts_csv;
    f.contact = contact_csv;
    f.sun = sun_csv;
    f.begin_within = begin_within_csv;
    f.within = within_csv;
    return f;
}();

}  // namespace zarv
