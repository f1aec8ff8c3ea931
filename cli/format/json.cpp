// JSON (RFC 8259): one object per answer, on one line.
#include <cstdio>

#include "cli/format/fields.hpp"
#include "cli/format/format.hpp"
#include "text/numbers.hpp"
#include "text/utf8.hpp"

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

// Inlined where each field is written, so that its type is known there.
inline __attribute__((always_inline)) void put_value(std::string &out, const Value &value)
{
    switch (value.type) {
    case Value::Type::number:
        return put_number(out, value.number);
    case Value::Type::recurring:
        return put_recurring_number(out, value.number);
    case Value::Type::none:
        out += "null";
        return;
    case Value::Type::text:
        // Letters and digits only: nothing to escape.
        out += '"';
        out += value.text;
        out += '"';
        return;
    }
}

// The names of the members of `Fields`, each as `,"name":` with the unit
// of the run where it is a distance ("distance_km"), made once a run.
template <const auto &Fields>
const std::string *member_names(const Settings &settings)
{
    static std::string names[std::size(Fields)];
    static const Unit *made_for = nullptr;
    if (made_for != settings.unit) {
        made_for = settings.unit;
        each_field<Fields>([&](const auto &field, size_t i) {
            names[i] = ",\"" + std::string(field.name) +
                       (field.unit ? std::string("_") + settings.unit->name : "") + "\":";
        });
    }
    return names;
}

// The members of `Fields` for `answer`, each after a comma but the first
// when `first`.
template <const auto &Fields, class Answer>
void put_members(std::string &out, const Answer &answer, const Settings &settings, bool first)
{
    const std::string *names = member_names<Fields>(settings);
    each_field<Fields>([&](const auto &field, size_t i) {
        const size_t skip = first ? 1 : 0;
        first = false;
        out.append(names[i], skip, std::string::npos);
        put_value(out, field.value(answer));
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

void begin_json(Kind, bool, const Settings &, Sink &) {}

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

// {"error":"...","input":"..."}, the input where a word is at fault.
void fault_json(long line, Kind, const Fault &fault, const Settings &, Sink &sink)
{
    std::string &out = sink.text;
    if (!open_answer(out, line))
        out += ',';
    out += "\"error\":\"";
    out += error_text(fault);
    out += '"';
    if (fault.word >= 0) {
        out += ",\"input\":";
        put_string(sink, fault.input);
    }
    out += "}\n";
}

}  // namespace

const Format json_format = {"json", begin_json, coordinates_json, pair_json, position_json,
                            fault_json};

}  // namespace zarv
