#include "text/numbers.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace zarv {

namespace {

// 128 bits hold every product below exactly; GCC and Clang have them on
// every 64-bit target.
__extension__ typedef unsigned __int128 u128;

constexpr int max_fraction_digits = 21;

constexpr std::array<u128, max_fraction_digits + 1> make_powers()
{
    std::array<u128, max_fraction_digits + 1> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}

// Powers of ten, 10^0 to 10^21.
constexpr std::array<u128, max_fraction_digits + 1> powers = make_powers();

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

// Writes n with f fraction digits, as to_chars' fixed notation does: at
// least one digit before the point, no point when f is 0.
char *put_fixed(char *w, uint64_t n, int f)
{
    // All twenty digits with leading zeros, in blocks that do not wait on
    // each other, then the zeros dropped.
    char digits[20];
    put4(digits, static_cast<uint32_t>(n / 10000000000000000));
    put8(digits + 4, static_cast<uint32_t>(n / 100000000 % 100000000));
    put8(digits + 12, static_cast<uint32_t>(n % 100000000));
    int count = 20;
    const char *d = digits;
    while (count > f + 1 && *d == '0') {
        ++d;
        --count;
    }
    const int whole = count - f;
    std::memcpy(w, d, static_cast<size_t>(whole));
    w += whole;
    if (f != 0) {
        *w++ = '.';
        std::memcpy(w, d + whole, static_cast<size_t>(f));
        w += f;
    }
    return w;
}

// Powers of ten as doubles, exact up to 1e22.
constexpr double decades[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17};

// The shortest fixed text of a value between 2^-10 and 2^53, found
// exactly; false for any other value, which to_chars handles.
//
// The value is 4M / 2^shift, and the decimals that read back as it lie
// from (4M - below) / 2^shift to (4M + 2) / 2^shift, both ends taken in
// when M is even (a tie reads as the even neighbour). At 17 significant
// digits some integer always lies between them; the shortest text drops
// digits while a multiple of ten still does, then takes the integer
// nearest to the value.
bool put_shortest(char *&w, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const int exponent = biased - 1075;  // value = M * 2^exponent
    if (biased == 0 || exponent < -62 || exponent > 0)
        return false;
    const uint64_t m4 = 4 * (fraction | uint64_t{1} << 52);
    // The gap below a power of two is half the gap above it.
    const uint64_t below = fraction == 0 && biased > 1 ? 1 : 2;
    const bool closed = (m4 & 4) == 0;
    const int shift = 2 - exponent;
    const u128 mask = (static_cast<u128>(1) << shift) - 1;

    // Digits before the point: 1 for values under 10, down to -2 for
    // values from 2^-10; an estimate one off only costs a retry.
    const double magnitude = negative ? -value : value;
    int whole = 1;
    if (magnitude >= 1) {
        while (whole < 17 && magnitude >= decades[whole])
            ++whole;
    } else {
        while (whole > -2 && magnitude * decades[1 - whole] < 1)
            --whole;
    }

    int f = 17 - whole;
    uint64_t lo, hi;
    while (true) {
        const u128 low = (m4 - below) * powers[f], high = (m4 + 2) * powers[f];
        lo = static_cast<uint64_t>(low >> shift);
        hi = static_cast<uint64_t>(high >> shift);
        if ((low & mask) != 0 || !closed)
            ++lo;  // the first integer above the bound, or past an open one
        if ((high & mask) == 0 && !closed)
            --hi;
        if (lo <= hi)
            break;
        if (++f > max_fraction_digits)
            return false;
    }
    while (f > 0) {
        const uint64_t l = (lo + 9) / 10, h = hi / 10;
        if (l > h)
            break;
        lo = l;
        hi = h;
        --f;
    }
    // The nearest integer to the value itself, ties to even, kept inside.
    const u128 exact = m4 * powers[f];
    uint64_t n = static_cast<uint64_t>(exact >> shift);
    const u128 rest = exact & mask, half = (mask >> 1) + 1;
    if (rest > half || (rest == half && (n & 1) != 0))
        ++n;
    n = n < lo ? lo : n > hi ? hi : n;

    if (negative)
        *w++ = '-';
    w = put_fixed(w, n, f);
    return true;
}

// Writes the shortest fixed text of `value` to `text`, which has room for
// the longest of any double (a denormal's); gives its end.
char *shortest(char (&text)[400], double value)
{
    char *w = text;
    if (!put_shortest(w, value))
        w = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    return w;
}

// A text kept for a recurring value; its length 0 when empty.
struct Kept {
    uint64_t bits;
    unsigned char length;
    char text[23];
};

// Direct-mapped by the value's bits: room for every centre and edge of
// the six-character grid along both axes.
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

void put_recurring_number(std::string &out, double value)
{
    value += 0.0;  // -0 is written as 0
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Kept &k = kept[(bits * 0x9E3779B97F4A7C15) >> (64 - kept_bits)];
    if (k.length == 0 || k.bits != bits) {
        char text[400];
        const size_t length = static_cast<size_t>(shortest(text, value) - text);
        if (length > sizeof k.text) {
            out.append(text, length);
            return;
        }
        k.bits = bits;
        k.length = static_cast<unsigned char>(length);
        std::memcpy(k.text, text, length);
    }
    out.append(k.text, k.length);
}

}  // namespace zarv
