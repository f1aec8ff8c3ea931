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
#include "text/csv.hpp"
#include "text/numbers.hpp"

namespace zarv {

namespace {

// A field is quoted when it holds a comma, a double quote, CR or LF, and
// its quotes are doubled (by the rule CSV input is read by); its bytes are
// otherwise written as they are.
// With a sink, a long field is written in pieces, the sink handing each
// on.
void put_field(std::string &out, std::string_view text, Sink *sink = nullptr)
{
    const size_t piece = Sink::block_size / 4;
    const bool quoted = csv_needs_quotes(text);
    if (quoted)
        out += '"';
    for (size_t at = 0; at < text.size(); at += piece) {
        if (sink != nullptr)
            sink->spill();
        const std::string_view part = text.substr(at, piece);
        if (quoted)
            put_csv_quoted_part(out, part);
        else
            out += part;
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
                                    }, true};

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
        put_field_name(out, field.name, field.unit, settings);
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

// A part of a row: the fields of `Fields`, with `suffix` ("_a") after
// each name where given; with `pair_row`, only the station fields a pair's
// row carries.
template <const auto &Fields>
struct Part {
    static constexpr const auto &fields = Fields;
    const char *suffix;
    bool pair_row;
};

// Calls `f` with each part of the row of an answer of `kind`, in order: of
// the sun's day under --sun, of a place otherwise. The error's column
// comes after them all.
template <class F>
void each_part(Kind kind, const Settings &settings, F &&f)
{
    if (settings.mode->answer == Answer::sun) {
        switch (kind) {
        case Kind::coordinates:
            f(Part<sun_station_fields>{nullptr, false});
            break;
        case Kind::pair:
            f(Part<sun_pair_fields>{nullptr, false});
            break;
        case Kind::position:
            f(Part<sun_position_fields>{nullptr, false});
            break;
        }
        f(Part<sun_date_fields>{nullptr, false});
        if (kind != Kind::pair)
            return f(Part<sun_place_fields>{nullptr, false});
        f(Part<sun_place_fields>{"_a", false});
        f(Part<sun_place_fields>{"_b", false});
        return f(Part<greyline_fields>{nullptr, false});
    }
    switch (kind) {
    case Kind::coordinates:
        return f(Part<station_fields>{nullptr, false});
    case Kind::pair:
        // The stations by their locators, then their positions.
        f(Part<pair_station_fields>{nullptr, false});
        f(Part<station_fields>{"_a", true});
        f(Part<station_fields>{"_b", true});
        return f(Part<pair_fields>{nullptr, false});
    case Kind::position:
        return f(Part<position_fields>{nullptr, false});
    }
}

// Columns of each kind before the error.
int columns(Kind kind, const Settings &settings)
{
    int n = 0;
    each_part(kind, settings, [&](auto part) {
        for (const auto &field : part.fields)
            n += skipped(field, part.pair_row) ? 0 : 1;
    });
    return n;
}

// The line number column, when the answer has one.
void put_line_number(std::string &out, long line)
{
    if (line > 0) {
        put_line_digits(out, line);
        out += ',';
    }
}

// The names of each part's fields, then the error's.
void begin_csv(Kind kind, bool lines, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    if (lines)
        out += "line,";
    bool first = true;
    each_part(kind, settings, [&](auto part) {
        put_names<decltype(part)::fields>(out, settings, first, part.suffix, part.pair_row);
        first = false;
    });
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
    put_values<pair_station_fields>(out, pair, true);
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

// An EDI log's answers: a header, then a row a QSO record.
void begin_edi_csv(const Settings &settings, Sink &sink)
{
    put_names<edi_fields>(sink.text, settings, true);
    sink.text += '\n';
}

void edi_csv(const EdiContact &contact, const Settings &, Sink &sink)
{
    put_values<edi_fields>(sink.text, contact, true);
    sink.text += '\n';
}

void sun_csv(long line, Kind kind, const SunAnswer &answer, const Settings &, Sink &sink)
{
    std::string &out = sink.text;
    put_line_number(out, line);
    switch (kind) {
    case Kind::coordinates:
        put_values<sun_station_fields>(out, answer, true);
        break;
    case Kind::pair:
        put_values<sun_pair_fields>(out, answer, true);
        break;
    case Kind::position:
        put_values<sun_position_fields>(out, answer, true);
        break;
    }
    put_values<sun_date_fields>(out, answer, false);
    put_values<sun_place_fields>(out, answer.a, false);
    if (kind == Kind::pair) {
        put_values<sun_place_fields>(out, answer.b, false);
        put_values<greyline_fields>(out, answer, false);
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

// A mode's own answers: a header of their names, then a row of each
// answer's values and its error.
void begin_fields_csv(const Property *fields, size_t count, bool lines, const Settings &settings,
                      Sink &sink)
{
    std::string &out = sink.text;
    if (lines)
        out += "line,";
    for (size_t i = 0; i < count; ++i) {
        put_field_name(out, fields[i].name, fields[i].unit, settings);
        out += ',';
    }
    out += "error\n";
}

void fields_csv(long line, Kind, const Property *fields, size_t count, const Fault &fault,
                const Settings &, Sink &sink)
{
    std::string &out = sink.text;
    put_line_number(out, line);
    for (size_t i = 0; i < count; ++i) {
        put_value<csv_values>(out, fields[i].value);
        out += ',';
    }
    if (fault.error != Error::none)
        put_field(sink, error_text(fault));
    out += '\n';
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
    f.begin_edi = begin_edi_csv;
    f.edi = edi_csv;
    f.sun = sun_csv;
    f.begin_within = begin_within_csv;
    f.within = within_csv;
    f.begin_fields = begin_fields_csv;
    f.fields = fields_csv;
    return f;
}();

}  // namespace zarv
