// Numbers for the data formats: fixed notation, no exponent, the shortest
// text that reads back as the same double, a decimal point (where there is
// a fraction) whatever the locale, and never a minus zero.
#ifndef ZARV_TEXT_NUMBERS_HPP
#define ZARV_TEXT_NUMBERS_HPP

#include <string>

namespace zarv {

void put_number(std::string &out, double value);

// Room put_short_number needs at its `out`: the text and what it may
// write past the text's end.
constexpr int short_number_room = 48;

// Writes the text put_number writes of `value` at `out`, when it is zero
// or its magnitude lies from 2^-10 to below 2^53 (every distance and
// course does); gives the text's end, or null for any other value, which
// leaves nothing of use at `out`.
char *put_short_number(char *out, double value);

// The same for values that recur, such as the centres and edges of
// locators: their texts are kept, a few thousand of them, and copied.
void put_recurring_number(std::string &out, double value);

// A line number, or any count: its decimal digits.
void put_line_digits(std::string &out, long value);

}  // namespace zarv

#endif
