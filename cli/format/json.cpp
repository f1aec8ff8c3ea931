// JSON (RFC 8259): one object per answer, on one line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "cli/format/fields.hpp"
#include "cli/format/format.hpp"
#include "cli/format/json_text.hpp"
#include "cli/format/row.hpp"
#include "cli/format/value.hpp"
#include "text/numbers.hpp"
#include "text/utf8.hpp"

namespace zarv {

namespace {

// A value that is not there is null, and every text a string.
constexpr ValueSyntax json_values = {"null", '"', [](std::string &out, std::string_view text) {
                                         put_json_string(out, text);
                                     }};

// A member's name as written before its value: `,"name":`, kept with
// room for the quick way's copies.
struct MemberName {
    unsigned char length;
    char text[31];
};

// The most of a name the quick way copies: all but its comma.
constexpr int name_room = sizeof(MemberName::text) - 1;

// The names of the members of `Fields`, each as `,"name":` with the unit
// of the run where it is a distance ("distance_km"), made once a run.
// Every name and unit is short; one that is not is cut, and `fits` is
// false (the quick way is then not taken).
template <const auto &Fields>
const MemberName *member_names(const Settings &settings, bool *fits = nullptr)
{
    static MemberName names[std::size(Fields)];
    static const Unit *made_for = nullptr;
    static bool all_fit = true;
    if (made_for != settings.unit) {
        made_for = settings.unit;
        all_fit = true;
        each_field<Fields>([&](const auto &field, size_t i) {
            std::string name = ",\"";
            put_field_name(name, field.name, field.unit, settings);
            name += "\":";
            MemberName &m = names[i];
            all_fit = all_fit && name.size() <= sizeof m.text;
            m.length = static_cast<unsigned char>(std::min(name.size(), sizeof m.text));
            std::memcpy(m.text, name.data(), m.length);
        });
    }
    if (fits != nullptr)
        *fits = all_fit;
    return names;
}

// The members of `Fields` for `answer`, each after a comma but the first
// when `first`.
template <const auto &Fields, class Answer>
void put_members(std::string &out, const Answer &answer, const Settings &settings, bool first)
{
    const MemberName *names = member_names<Fields>(settings);
    each_field<Fields>([&](const auto &field, size_t i) {
        const size_t skip = first ? 1 : 0;
        first = false;
        out.append(names[i].text + skip, names[i].length - skip);
        put_value<json_values>(out, field.value(answer));
    });
}

// Opens an answer's object, with its line number first when it has one;
// gives whether a member is still to be the first.
bool open_answer(std::string &out, long line)
{
    out += '{';
    if (line <= 0)
        return true;
    out += "\"line\":";
    put_line_digits(out, line);
    return false;
}

void coordinates_json(long line, const Station &station, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    put_members<station_fields>(out, station, settings, open_answer(out, line));
    out += "}\n";
}

void pair_json(long line, const Pair &pair, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    if (!open_answer(out, line))
        out += ',';
    out += "\"a\":{";
    put_members<station_fields>(out, pair.a, settings, true);
    out += "},\"b\":{";
    put_members<station_fields>(out, pair.b, settings, true);
    out += '}';
    put_members<pair_fields>(out, pair, settings, false);
    out += "}\n";
}

void position_json(long line, const Position &position, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    put_members<position_fields>(out, position, settings, open_answer(out, line));
    out += "}\n";
}

// A value of a grid pair's answer, written the quick way; null for a
// number the quick way does not write.
inline __attribute__((always_inline)) char *put_quick(char *w, const Value &value)
{
    switch (value.type) {
    case Value::Type::none:
        return put_literal(w, "null");
    case Value::Type::text:
        // A locator of the grid: nothing to escape.
        *w++ = '"';
        w = put_grid_locator(w, value.text);
        *w++ = '"';
        return w;
    default:
        return put_quick_number(w, value);
    }
}

// One member the quick way: its name, without its comma where `skip`,
// then its value; `quick` is made false when the value is not written so.
inline __attribute__((always_inline)) char *put_quick_member(char *w, const MemberName &name,
                                                             int skip, const Value &value,
                                                             bool &quick)
{
    std::memcpy(w, name.text + skip, name_room);
    w += name.length - skip;
    char *end = put_quick(w, value);
    quick = quick && end != nullptr;
    return end != nullptr ? end : w;
}

// Writes the members of `Fields` the quick way, each as `value(i)` gives
// that of field i; gives the end, or null when a value is not written so.
// The place written to is a value of its own, never one in memory, so that
// no copy into the answer makes the compiler read it or the names again.
template <const auto &Fields, class Get, std::size_t... I>
inline __attribute__((always_inline)) char *put_quick_members(char *w, const MemberName *names,
                                                              bool first, Get value,
                                                              std::index_sequence<I...>)
{
    bool quick = true;
    ((w = put_quick_member(w, names[I], first && I == 0 ? 1 : 0,
                           value(std::integral_constant<std::size_t, I>{}), quick)),
     ...);
    return quick ? w : nullptr;
}

template <const auto &Fields, class Get>
inline __attribute__((always_inline)) char *put_quick_members(char *w, const MemberName *names,
                                                              bool first, Get value)
{
    return put_quick_members<Fields>(w, names, first, value,
                                     std::make_index_sequence<std::size(Fields)>{});
}

// The most a grid pair's answer takes, with the overrun of its last copy.
constexpr int station_room = static_cast<int>(std::size(station_fields)) * (name_room + kept_room);
constexpr int grid_answer_room = 16 + line_digits_room + 16 + 2 * station_room +
                                 static_cast<int>(std::size(pair_fields)) *
                                     (name_room + short_number_room) +
                                 8;

bool grid_pair_json(long line, const GridPair &pair, const Settings &settings, Sink &sink)
{
    bool fits_station, fits_pair;
    const MemberName *station_names = member_names<station_fields>(settings, &fits_station);
    const MemberName *pair_names = member_names<pair_fields>(settings, &fits_pair);
    if (!fits_station || !fits_pair)
        return false;
    char answer[grid_answer_room];
    char *w = answer;
    *w++ = '{';
    if (line > 0) {
        static CountDigits lines;
        w = put_literal(w, "\"line\":");
        w = lines.put(w, line);
        *w++ = ',';
    }
    // Each field's value by a constant pointer, so that it is inlined; of
    // a station copied here, which no write into the answer can change.
    const auto grid = [](const GridStation &station) {
        return [&station](auto i) {
            constexpr auto get = station_fields[i].grid;
            return get(station);
        };
    };
    const GridStation a = pair.a, b = pair.b;
    w = put_literal(w, "\"a\":{");
    w = put_quick_members<station_fields>(w, station_names, true, grid(a));
    if (w == nullptr)
        return false;
    w = put_literal(w, "},\"b\":{");
    w = put_quick_members<station_fields>(w, station_names, true, grid(b));
    if (w == nullptr)
        return false;
    *w++ = '}';
    w = put_quick_members<pair_fields>(w, pair_names, false, [&pair](auto i) {
        constexpr auto get = pair_fields[i].value;
        return get(pair);
    });
    if (w == nullptr)
        return false;
    *w++ = '}';
    *w++ = '\n';
    sink.text.append(answer, static_cast<size_t>(w - answer));
    return true;
}

// {"error":"...","input":"..."}, the input where a word is at fault.
void fault_json(long line, Kind, const Fault &fault, const Settings &, Sink &sink)
{
    std::string &out = sink.text;
    if (!open_answer(out, line))
        out += ',';
    // A message may quote OWNZARV, which may hold any byte.
    out += "\"error\":";
    put_json_string(out, error_text(fault), &sink);
    if (fault.word >= 0) {
        out += ",\"input\":";
        put_json_string(sink.text, fault.input, &sink);
    }
    out += "}\n";
}

// One place's sun, after what names the place.
void put_sun_place(std::string &out, const SunAnswer &answer, const SunPlace &place,
                   const Settings &settings)
{
    out += ",\"date\":\"";
    out += answer.date_text;
    out += '"';
    put_members<sun_place_fields>(out, place, settings, false);
}

void sun_json(long line, Kind kind, const SunAnswer &answer, const Settings &settings,
              Sink &sink)
{
    std::string &out = sink.text;
    const bool first = open_answer(out, line);
    const auto named = [&](const char *prefix, const Station &station) {
        out += prefix;
        out += "\"locator\":\"";
        out += station.locator;  // letters and digits only
        out += '"';
    };
    if (kind == Kind::pair) {
        named(first ? "\"a\":{" : ",\"a\":{", *answer.station_a);
        put_sun_place(out, answer, answer.a, settings);
        named("},\"b\":{", *answer.station_b);
        put_sun_place(out, answer, answer.b, settings);
        out += "},\"greyline\":[";
        for (int i = 0; i < answer.greyline_count; ++i) {
            const SunStretch &g = answer.greyline[i];
            out += i > 0 ? ",{" : "{";
            out += "\"start\":\"";
            out += g.start.iso;
            out += "\",\"end\":\"";
            out += g.end.iso;
            out += "\",\"minutes\":";
            put_line_digits(out, g.minutes);
            out += '}';
        }
        out += "]}\n";
        return;
    }
    if (kind == Kind::position) {
        out += first ? "\"latitude\":" : ",\"latitude\":";
        put_number(out, answer.position->latitude);
        out += ",\"longitude\":";
        put_number(out, answer.position->longitude);
    } else {
        named(first ? "" : ",", *answer.station_a);
    }
    put_sun_place(out, answer, answer.a, settings);
    out += "}\n";
}

// A log's answer, one object a record: its words, each station, the path.
void contact_json(const Contact &contact, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    out += '{';
    put_members<contact_head_fields>(out, contact, settings, true);
    out += ",\"a\":{";
    put_members<contact_end_fields>(out, contact.a, settings, true);
    out += "},\"b\":{";
    put_members<contact_end_fields>(out, contact.b, settings, true);
    out += '}';
    put_members<contact_path_fields>(out, contact, settings, false);
    out += "}\n";
}

// An EDI log's answer, one object a QSO record.
void edi_json(const EdiContact &contact, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    out += '{';
    put_members<edi_fields>(out, contact, settings, true);
    out += "}\n";
}

// The squares within a distance: an object each, on a line of its own.
void within_json(const WithinSquare &square, const Settings &settings, Sink &sink)
{
    std::string &out = sink.text;
    out += '{';
    put_members<within_fields>(out, square, settings, true);
    out += "}\n";
}

// A mode's own answer: its values as members, after the line's number.
void fields_json(long line, Kind kind, const Property *fields, size_t count, const Fault &fault,
                 const Settings &settings, Sink &sink)
{
    if (fault.error != Error::none)
        return fault_json(line, kind, fault, settings, sink);
    std::string &out = sink.text;
    bool first = open_answer(out, line);
    for (size_t i = 0; i < count; ++i) {
        const Property &p = fields[i];
        out += first ? "\"" : ",\"";
        first = false;
        put_field_name(out, p.name, p.unit, settings);  // letters, digits and underscores
        out += "\":";
        put_value<json_values>(out, p.value);
    }
    out += "}\n";
}

}  // namespace

void put_json_string(std::string &out, std::string_view text, Sink *sink)
{
    out += '"';
    const char *s = text.data();
    const size_t n = text.size();
    size_t piece_end = 0;
    for (size_t i = 0; i < n;) {
        if (i >= piece_end) {
            if (sink != nullptr)
                sink->spill();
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

void put_json_value(std::string &out, const Value &value)
{
    put_value<json_values>(out, value);
}

constexpr Format json_format = [] {
    Format f("json");
    f.coordinates = coordinates_json;
    f.pair = pair_json;
    f.position = position_json;
    f.fault = fault_json;
    f.grid_pair = grid_pair_json;
    f.contact = contact_json;
    f.edi = edi_json;
    f.sun = sun_json;
    f.within = within_json;
    f.fields = fields_json;
    return f;
}();

}  // namespace zarv
