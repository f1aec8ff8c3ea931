// Numbers for the data formats: fixed notation, no exponent, the shortest
// text that reads back as the same double, a decimal point (where there is
// a fraction) whatever the locale, and never a minus zero.
#ifndef ZARV_TEXT_NUMBERS_HPP
#define ZARV_TEXT_NUMBERS_HPP

#include <cstring>
#include <string>
#include <string_view>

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

// The text of a number kept, to be copied again and again: a text of at
// most 23 bytes, which every centre and edge of a locator's area has.
struct KeptNumber {
    unsigned char length;
    char text[23];
};

// Keeps put_number's text of `value`; false, and nothing kept, when it is
// longer than a kept text holds.
bool keep_number(double value, KeptNumber &kept);

// The same for values that recur, such as the centres and edges of
// locators: their texts are kept, a few thousand of them, and copied.
void put_recurring_number(std::string &out, double value);

// The same at `out`, with room for a kept text; gives the end, or null
// for a value whose text is longer than a kept one (nothing of use is
// then at `out`).
char *put_recurring_number(char *out, double value);

// Writes a decimal's exact value, from its text: an optional minus, then
// digits with at most one point before, among or after them (ADIF's
// Number). As the numbers above are written, but with every significant
// digit the text has: no zeros before the whole part but its own 0, none
// ending the fraction, no point without a fraction, no minus zero
// ("-00.50" is "-0.5", "0634." is "634", "-.0" is "0").
void put_decimal(std::string &out, std::string_view decimal);

// A line number, or any count: its decimal digits.
void put_line_digits(std::string &out, long value);

// Room put_line_digits needs at its `out`, as put_short_number's.
constexpr int line_digits_room = 24;

// The same at `out`; gives the end.
char *put_line_digits(char *out, long value);

// The digits of a count that mostly goes up by one, as a batch's line
// numbers do: kept, and each made from the last by adding one to its
// text, where it is the next; made anew otherwise.
struct CountDigits {
    long value = 0;  // 0 is kept as no digits at all
    int length = 0;
    char text[line_digits_room] = {};

    // Writes the digits of `count`, more than 0, at `out`, as
    // put_line_digits does, with the same room; gives the end.
    char *put(char *out, long count)
    {
        if (count - 1 == value) {
            int i = length - 1;
            while (i >= 0 && text[i] == '9')
                text[i--] = '0';
            if (i >= 0) {
                ++text[i];
            } else {  // all nines, or none: one digit more
                std::memmove(text + 1, text, static_cast<size_t>(length));
                text[0] = '1';
                ++length;
            }
        } else {
            length = static_cast<int>(put_line_digits(text, count) - text);
        }
        value = count;
        std::memcpy(out, text, sizeof text);
        return out + length;
    }
};

}  // namespace zarv

#endif
