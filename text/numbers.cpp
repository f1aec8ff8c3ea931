#include "text/numbers.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>

#include <dragonbox/dragonbox.h>

namespace zarv {

namespace {

// Two digits at a time, "00" to "99".
constexpr struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text()
    {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
} digit_pairs;

void put4(char *w, uint32_t n)
{
    std::memcpy(w, digit_pairs.text + 2 * (n / 100), 2);
    std::memcpy(w + 2, digit_pairs.text + 2 * (n % 100), 2);
}

void put8(char *w, uint32_t n)
{
    put4(w, n / 10000);
    put4(w + 4, n % 10000);
}

// 10^0 to 10^19.
constexpr struct Decades {
    uint64_t at[20];
    constexpr Decades() : at()
    {
        uint64_t p = 1;
        for (uint64_t &a : at) {
            a = p;
            p *= 10;
        }
    }
} decades;

// The number of decimal digits of n, which is not 0.
int digit_count(uint64_t n)
{
    // 1233 / 4096 is just above log10(2).
    const int guess = (64 - __builtin_clzll(n)) * 1233 >> 12;
    return guess + (n >= decades.at[guess] ? 1 : 0);
}

// From 2^-10 the fixed text has at most three zeros after the point
// before its first digit; below 2^53 every integer is a double, and the
// shortest digits with zeros after them are the fixed text. From 2^53 on,
// fixed notation writes digits the shortest form leaves out.
constexpr double smallest_short = 1.0 / 1024, exact_integers = 9007199254740992.0;

}  // namespace

char *put_short_number(char *out, double value)
{
    value += 0.0;  // -0 is written as 0
    const double magnitude = value < 0 ? -value : value;
    if (magnitude == 0) {
        *out = '0';
        return out + 1;
    }
    if (!(magnitude >= smallest_short && magnitude < exact_integers))
        return nullptr;
    // Dragonbox finds the shortest digits that read back as the value,
    // the nearest of them to it where several are as short; they are set
    // out here with the point, by copies of a fixed size that may write
    // past the text's end into the room the caller gives.
    const auto decimal = jkj::dragonbox::to_decimal(
        value, jkj::dragonbox::policy::sign::ignore,
        jkj::dragonbox::policy::trailing_zero::remove);
    uint64_t significand = decimal.significand;
    int fraction = -decimal.exponent;
    if (fraction < 0) {
        significand *= decades.at[-fraction];  // an integer below 2^53
        fraction = 0;
    }
    // All twenty digits with leading zeros, in blocks that do not wait on
    // each other, and room after them for the copies below.
    char digits[40] = {};
    put4(digits, static_cast<uint32_t>(significand / 10000000000000000));
    put8(digits + 4, static_cast<uint32_t>(significand / 100000000 % 100000000));
    put8(digits + 12, static_cast<uint32_t>(significand % 100000000));
    const int count = digit_count(significand);

    char *w = out;
    *w = '-';
    w += value < 0 ? 1 : 0;
    if (fraction == 0) {
        std::memcpy(w, digits + 20 - count, 20);
        return w + count;
    }
    if (count > fraction) {
        const int whole = count - fraction;
        std::memcpy(w, digits + 20 - count, 20);
        w[whole] = '.';
        std::memcpy(w + whole + 1, digits + 20 - fraction, 20);
        return w + count + 1;
    }
    std::memcpy(w, "0.000", 5);
    std::memcpy(w + 2 + fraction - count, digits + 20 - count, 20);
    return w + 2 + fraction;
}

namespace {

// Writes the shortest fixed text of `value` to `text`, which has room for
// the longest of any double (a denormal's); gives its end.
char *shortest(char (&text)[400], double value)
{
    if (char *end = put_short_number(text, value))
        return end;
    return std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
}

// Direct-mapped by the value's bits: room for every centre and edge of
// the six-character grid along both axes.
struct Kept {
    uint64_t bits;
    KeptNumber number;
};
constexpr int kept_bits = 14;
Kept kept[1 << kept_bits];

}  // namespace

void put_number(std::string &out, double value)
{
    value += 0.0;  // -0 is written as 0
    // The length form of append: the range form goes the slow way round,
    // through replace.
    char text[400];
    out.append(text, static_cast<size_t>(shortest(text, value) - text));
}

void put_line_digits(std::string &out, long value)
{
    char text[24];
    const char *end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, static_cast<size_t>(end - text));
}

bool keep_number(double value, KeptNumber &kept)
{
    value += 0.0;  // -0 is written as 0
    char text[400];
    const size_t length = static_cast<size_t>(shortest(text, value) - text);
    if (length > sizeof kept.text)
        return false;
    kept.length = static_cast<unsigned char>(length);
    std::memcpy(kept.text, text, length);
    return true;
}

void put_recurring_number(std::string &out, double value)
{
    value += 0.0;  // -0 is written as 0
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Kept &k = kept[(bits * 0x9E3779B97F4A7C15) >> (64 - kept_bits)];
    if (k.number.length == 0 || k.bits != bits) {
        if (!keep_number(value, k.number)) {
            k.number.length = 0;
            return put_number(out, value);
        }
        k.bits = bits;
    }
    out.append(k.number.text, k.number.length);
}

}  // namespace zarv
