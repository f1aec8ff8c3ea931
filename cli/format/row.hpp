// A row of a data format written the quick way: into a buffer on the
// stack with room for the longest such row, by copies of a fixed size
// that may run past the text's end into that room, then appended whole.
#ifndef ZARV_CLI_FORMAT_ROW_HPP
#define ZARV_CLI_FORMAT_ROW_HPP

#include <cstring>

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

}  // namespace zarv

#endif
