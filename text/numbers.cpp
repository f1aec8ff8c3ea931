#include "text/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include <dragonbox/dragonbox.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarv {

namespace {

// Eight decimal digits of n, below 10^8, as text in a word, the first
// digit in its lowest byte: split into halves, quarters and digits by
// multiplications, each part in a lane of its own.
inline __attribute__((always_inline)) uint64_t eight_digits(uint32_t n)
{
    const uint64_t halves = uint64_t{n % 10000} << 32 | n / 10000;
    // x * 10486 >> 20 is x / 100 for x below 10^4, in each 32-bit lane.
    const uint64_t high = (halves * 10486 >> 20) & 0x0000007F0000007F;
    const uint64_t quarters = (halves - 100 * high) << 16 | high;
    // x * 103 >> 10 is x / 10 for x below 100, in each 16-bit lane.
    const uint64_t tens = (quarters * 103 >> 10) & 0x000F000F000F000F;
    return (tens | (quarters - 10 * tens) << 8) + 0x3030303030303030;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "a word's lowest byte is stored first");

void store(char *w, uint64_t word)
{
    std::memcpy(w, &word, sizeof word);
}

// Sixteen decimal digits of n, below 10^16, as text at w, the first digit
// first. With SSE2 both halves of eight digits go at once, in the lanes
// of one register; otherwise each half by eight_digits.
inline __attribute__((always_inline)) void sixteen_digits(char *w, uint64_t n)
{
    const uint64_t high = n / 100000000, low = n % 100000000;
#if defined(__SSE2__)
    const __m128i halves = _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
    // x * 0xD1B71759 >> 45 is x / 10^4 for x below 10^8, in each 64-bit
    // lane: the first four digits of each half, and then its last four.
    const __m128i first = _mm_srli_epi64(_mm_mul_epu32(halves, _mm_set1_epi64x(0xD1B71759)), 45);
    const __m128i last = _mm_sub_epi64(halves, _mm_mul_epu32(first, _mm_set1_epi64x(10000)));
    // The four quarters, below 10^4 each, in the first four 16-bit lanes.
    const __m128i quarters = _mm_or_si128(first, _mm_slli_epi64(last, 32));
    const __m128i q = _mm_packs_epi32(quarters, quarters);
    // x * 5243 >> 19 is x / 100 for x below 10^4; y * 6554 >> 16 is y / 10
    // for y below 100.
    const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(q, _mm_set1_epi16(5243)), 3);
    const __m128i pairs =
        _mm_unpacklo_epi16(hundreds, _mm_sub_epi16(q, _mm_mullo_epi16(hundreds, _mm_set1_epi16(100))));
    const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
    const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
    const __m128i digits = _mm_or_si128(tens, _mm_slli_epi16(ones, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w), _mm_add_epi8(digits, _mm_set1_epi8('0')));
#else
    store(w, eight_digits(static_cast<uint32_t>(high)));
    store(w + 8, eight_digits(static_cast<uint32_t>(low)));
#endif
}

// How many of the sixteen digits at d, from the last back, are zeros.
inline __attribute__((always_inline)) int zeros_at_end(const char *d)
{
#if defined(__SSE2__)
    const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d));
    const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(digits, _mm_set1_epi8('0'))));
    // The digits that are not zeros in the upper half of a word, the
    // last highest, over one bit that stops the count at sixteen.
    return __builtin_clz((~zeros & 0xFFFF) << 16 | 0x8000);
#else
    int n = 0;
    while (n < 16 && d[15 - n] == '0')
        ++n;
    return n;
#endif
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
// fixed notation writes digits the shortest form leaves out. Here are
// the bits of 2^-10 and of 2^53, an exponent each and no fraction, and
// the sign's.
constexpr uint64_t smallest_short_bits = uint64_t{1023 - 10} << 52,
                   exact_integers_bits = uint64_t{1023 + 53} << 52, sign_bit = uint64_t{1} << 63;

namespace dragonbox = jkj::dragonbox::detail;
using Binary64 = dragonbox::impl<double, jkj::dragonbox::default_float_traits<double>>;

// Dragonbox's own steps for a double of the short range (those of its
// compute_nearest_normal, by the parts of it that version 1.1 has), but
// with both candidates made, the larger divisor's and the smaller's, and
// one taken by a mask: which one follows the value's last bits, and a
// branch on it is guessed wrong every other time. Gives false for the few
// values where an end of the value's interval or a tie is in question,
// which Dragonbox itself answers: a power of two (its interval is
// narrower below it), a rest of the larger divisor of 0 or the interval's
// width, a distance the smaller divisor divides. The larger divisor's
// digits may end in zeros, which Dragonbox drops; the caller does.
inline __attribute__((always_inline)) bool nearest_digits(uint64_t magnitude,
                                                          uint64_t &significand, int &exponent)
{
    constexpr uint64_t fraction_mask = (uint64_t{1} << 52) - 1;
    if ((magnitude & fraction_mask) == 0)
        return false;
    constexpr int kappa = Binary64::kappa;
    static_assert(kappa == 2, "the divisors are 1000 and 100");
    const uint64_t two_fc = ((magnitude & fraction_mask) | (uint64_t{1} << 52)) << 1;
    const int binary_exponent = static_cast<int>(magnitude >> 52) - 1075;
    const int minus_k = dragonbox::log::floor_log10_pow2(binary_exponent) - kappa;
    const auto cache =
        dragonbox::policy_impl::cache::full::get_cache<jkj::dragonbox::ieee754_binary64>(-minus_k);
    const int beta = binary_exponent + dragonbox::log::floor_log2_pow10(-minus_k);
    const uint32_t deltai = Binary64::compute_delta(cache, beta);
    const uint64_t zi = Binary64::compute_mul((two_fc | 1) << beta, cache).result;

    const uint64_t larger = zi / 1000;
    const auto r = static_cast<uint32_t>(zi - 1000 * larger);
    const bool by_larger = r < deltai;
    // All ones where the larger divisor's digits are taken: masks, not
    // conditions, which the compiler would make branches of.
    const uint64_t larger_mask = uint64_t{0} - static_cast<uint64_t>(by_larger);
    // The smaller divisor's distance, made of a rest above the width
    // only (no more than 999 then), the larger's otherwise.
    uint32_t dist = (r - deltai / 2 + 50) & ~static_cast<uint32_t>(larger_mask);
    const bool divisible = dragonbox::div::check_divisibility_and_divide_by_pow10<kappa>(dist);
    if ((r == 0) | (r == deltai) | (divisible & !by_larger))
        return false;
    const uint64_t smaller = larger * 10 + dist;
    significand = smaller ^ ((smaller ^ larger) & larger_mask);
    exponent = minus_k + kappa + static_cast<int>(by_larger);
    return true;
}

}  // namespace

char *put_short_number(char *out, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint64_t magnitude = bits & ~sign_bit;
    if (magnitude == 0) {  // -0 is written as 0
        *out = '0';
        return out + 1;
    }
    // The bits of doubles of one sign, NaNs above infinity, are in their
    // order: one comparison, unsigned, takes the range.
    if (magnitude - smallest_short_bits >= exact_integers_bits - smallest_short_bits)
        return nullptr;
    // Dragonbox finds the shortest digits that read back as the value,
    // the nearest of them to it where several are as short; they are set
    // out here with the point, by copies of a fixed size that may write
    // past the text's end into the room the caller gives.
    uint64_t significand;
    int exponent;
    if (!nearest_digits(magnitude, significand, exponent)) {
        const auto decimal = jkj::dragonbox::to_decimal(
            value, jkj::dragonbox::policy::sign::ignore,
            jkj::dragonbox::policy::trailing_zero::remove);
        significand = decimal.significand;
        exponent = decimal.exponent;
    }
    int fraction = -exponent;
    if (fraction < 0) {
        significand *= decades.at[-fraction];  // an integer below 2^53
        fraction = 0;
    }
    // The last seventeen of twenty-four digits (Dragonbox gives at most
    // seventeen; the copies below take none before them), and room after
    // them for the copies.
    char digits[48];
    store(digits, 0x3030303030303030);  // zeros, for a fraction's leading ones
    const uint64_t leading = significand / 10000000000000000;
    digits[7] = static_cast<char>('0' + leading);
    sixteen_digits(digits + 8, significand - leading * 10000000000000000);
    std::memset(digits + 24, 0, 24);
    const int count = digit_count(significand);
    const char *first = digits + 24 - count;
    // The fraction's zeros at its end are not written.
    const int zeros = zeros_at_end(digits + 8);
    const int written = fraction - (zeros < fraction ? zeros : fraction);

    char *w = out;
    *w = '-';
    w += bits >> 63;
    const int whole = count - fraction;
    if (written == 0) {
        std::memcpy(w, first, 24);
        return w + whole;
    }
    if (whole > 0) {
        std::memcpy(w, first, 24);
        w[whole] = '.';
        std::memcpy(w + whole + 1, digits + 24 - fraction, 24);
        return w + whole + 1 + written;
    }
    // Below 1: the zeros after the point are those of the significand
    // written with as many digits as the fraction has.
    w[0] = '0';
    w[1] = '.';
    std::memcpy(w + 2, digits + 24 - fraction, 24);
    return w + 2 + written;
}

namespace {

// Writes the shortest fixed text of `value` to `text`, which has room for
// the longest of any double (a denormal's); gives its end. Zero, -0 too,
// is put_short_number's "0".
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
    // The length form of append: the range form goes the slow way round,
    // through replace.
    char text[400];
    out.append(text, static_cast<size_t>(shortest(text, value) - text));
}

char *put_line_digits(char *out, long value)
{
    // Fewer than nine digits, as a batch's line numbers are, in one word.
    if (value > 0 && value < 100000000) {
        const auto n = static_cast<uint32_t>(value);
        const int count = digit_count(n);
        store(out, eight_digits(n) >> (8 * (8 - count)));
        return out + count;
    }
    return std::to_chars(out, out + line_digits_room, value).ptr;
}

void put_decimal(std::string &out, std::string_view decimal)
{
    const bool minus = !decimal.empty() && decimal[0] == '-';
    const std::string_view digits = decimal.substr(minus ? 1 : 0);
    const size_t point = digits.find('.');
    std::string_view whole = digits.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);  // npos + 1 is 0
    if (whole.empty() && fraction.empty()) {
        out += '0';
        return;
    }
    if (minus)
        out += '-';
    if (whole.empty())
        out += '0';
    out += whole;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
}

void put_line_digits(std::string &out, long value)
{
    char text[line_digits_room];
    out.append(text, static_cast<size_t>(put_line_digits(text, value) - text));
}

bool keep_number(double value, KeptNumber &kept)
{
    char text[400];
    const size_t length = static_cast<size_t>(shortest(text, value) - text);
    if (length > sizeof kept.text)
        return false;
    kept.length = static_cast<unsigned char>(length);
    std::memcpy(kept.text, text, length);
    return true;
}

namespace {

// The kept text of `value`, made on first use; null for one too long.
const KeptNumber *recurring(double value)
{
    value += 0.0;  // -0 is written as 0
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Kept &k = kept[(bits * 0x9E3779B97F4A7C15) >> (64 - kept_bits)];
    if (k.number.length == 0 || k.bits != bits) {
        if (!keep_number(value, k.number)) {
            k.number.length = 0;
            return nullptr;
        }
        k.bits = bits;
    }
    return &k.number;
}

}  // namespace

void put_recurring_number(std::string &out, double value)
{
    if (const KeptNumber *k = recurring(value))
        out.append(k->text, k->length);
    else
        put_number(out, value);
}

char *put_recurring_number(char *out, double value)
{
    const KeptNumber *k = recurring(value);
    if (k == nullptr)
        return nullptr;
    std::memcpy(out, k->text, sizeof k->text);
    return out + k->length;
}

}  // namespace zarv
