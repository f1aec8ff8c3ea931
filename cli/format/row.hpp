// A row of a data format written the quick way: into a buffer on the
// stack with room for the longest such row, by copies of a fixed size
// that may run past the text's end into that room, then appended whole.
#ifndef ZARV_CLI_FORMAT_ROW_HPP
#define ZARV_CLI_FORMAT_ROW_HPP

#include <cstring>

#include "cli/format/fields.hpp"
#include "text/numbers.hpp"

namespace zarv {

// The most a kept number's copy touches.
constexpr int kept_room = sizeof(KeptNumber::text);

// Room for a line number: any long, and a store's overrun.
constexpr int line_number_room = line_digits_room;

inline char *put_kept(char *w, const KeptNumber &number)
{
    std::memcpy(w, number.text, sizeof number.text);
    return w + number.length;
}

// A text known at compile time, without its terminator.
template <size_t N>
inline char *put_literal(char *w, const char (&text)[N])
{
    std::memcpy(w, text, N - 1);
    return w + N - 1;
}

inline char *put_digits(char *w, long line)
{
    return put_line_digits(w, line);
}

// The values of a path's fields with the texts of its numbers made
// first, each in a place of its own: the processor then works on all of
// them at once, not on each only once the one before has given the row's
// end.
struct PathValues {
    static constexpr size_t count = std::size(pair_fields);
    Value value[count];
    char text[count][short_number_room];
};

// Makes `values` for `path`; false when a number is not one the quick way
// writes.
inline bool make_path_values(const Path &path, PathValues &values)
{
    bool quick = true;
    each_field<pair_fields>([&](const auto &, auto i) {
        constexpr auto get = pair_fields[i].value;
        Value &v = values.value[i];
        v = get(path);
        if (v.type == Value::Type::number) {
            const char *end = put_short_number(values.text[i], v.number);
            quick = quick && end != nullptr;
            v.type = Value::Type::made;
            v.text = values.text[i];
            v.length = end != nullptr ? static_cast<int>(end - values.text[i]) : 0;
        }
    });
    return quick;
}

// A made text, by a copy of the most it may be.
inline char *put_made(char *w, const Value &value)
{
    std::memcpy(w, value.text, short_number_room);
    return w + value.length;
}

}  // namespace zarv

#endif
