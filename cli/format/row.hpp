// A row of a data format written the quick way: into a buffer on the
// stack with room for the longest such row, by copies of a fixed size
// that may run past the text's end into that room, then appended whole.
#ifndef ZARV_CLI_FORMAT_ROW_HPP
#define ZARV_CLI_FORMAT_ROW_HPP

#include <cstring>

#include "cli/format/fields.hpp"
#include "text/numbers.hpp"

namespace zarv {

// A locator of the grid's tables, written the quick way: six characters.
constexpr int grid_locator_length = sizeof(GridStation::locator) - 1;

inline char *put_grid_locator(char *w, const char *locator)
{
    std::memcpy(w, locator, grid_locator_length);
    return w + grid_locator_length;
}

// The most a kept number's copy touches.
constexpr int kept_room = sizeof(KeptNumber::text);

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

// A number of a row, made now or kept, written the quick way; null for
// one the quick way does not write, and for a value that is no number.
inline __attribute__((always_inline)) char *put_quick_number(char *w, const Value &value)
{
    switch (value.type) {
    case Value::Type::number:
        return put_short_number(w, value.number);
    case Value::Type::kept:
        return put_kept(w, *value.kept);
    default:
        return nullptr;
    }
}

}  // namespace zarv

#endif
