// The data formats' numbers against std::to_chars, which defines them: the
// shortest fixed text that reads back as the same double.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "text/numbers.hpp"

namespace {

std::string reference(double value)
{
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, value,
                                           std::chars_format::fixed).ptr);
}

std::string ours(double value)
{
    std::string out;
    zarv::put_number(out, value);
    return out;
}

TEST(PutNumber, EdgeValues)
{
    const double cases[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 51.5, 40009.0, 360.0, 180.0, 0.1, 0.2, 0.3,
        51.520833333333336, -0.125, 1.0 / 3, 2.0 / 3, 1e-3, 9.765625e-4,  // 2^-10
        9.765624999999999e-4, 0.0009765625000000002, 1e15, 9007199254740991.0,
        9007199254740992.0, 9007199254740993.0, 1e16, 1e22, 1e300, 5e-324,
        2.2250738585072014e-308, 123456789012345680.0, 0.30000000000000004,
        179.9583333305789, 359.9999999999999, 1e-7, 4503599627370496.5,
        std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), std::nextafter(1024.0, 0.0),
        std::ldexp(1.0, 52), std::ldexp(1.0, -9), std::ldexp(1.0, 20) + 0.5,
        INFINITY, -INFINITY, NAN,
    };
    // Minus zero, alone, is written without its sign.
    for (double v : cases)
        EXPECT_EQ(ours(v), v == 0 ? "0" : reference(v)) << std::hexfloat << v;
}

TEST(PutNumber, RandomValuesOfEveryMagnitude)
{
    std::mt19937_64 rng(3141);
    std::uniform_real_distribution<double> degrees(-360.0, 360.0), km(0.0, 40009.0);
    std::uniform_int_distribution<uint64_t> bits;
    for (int i = 0; i < 300000; ++i) {
        for (double v : {degrees(rng), km(rng)})
            ASSERT_EQ(ours(v), reference(v)) << std::hexfloat << v;
        // Any bit pattern, so every exponent and every tie comes up.
        const uint64_t b = bits(rng);
        double v;
        std::memcpy(&v, &b, sizeof v);
        ASSERT_EQ(ours(v), reference(v)) << std::hexfloat << v;
        // Powers of two and their neighbours, where the gap below halves.
        const double p = std::ldexp(1.0, static_cast<int>(b % 80) - 20);
        for (double w : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), -p})
            ASSERT_EQ(ours(w), reference(w)) << std::hexfloat << w;
        // Short decimals, whose shortest form has few digits.
        const double d = static_cast<double>(b % 100000) / 1000.0;
        ASSERT_EQ(ours(d), reference(d)) << std::hexfloat << d;
    }
}

}  // namespace

namespace {

// Distances and courses are written straight into a row: the same text,
// within the room promised, and no text at all for a value outside the
// range (its caller writes it the general way).
TEST(PutShortNumber, SameTextWithinItsRoomOrNone)
{
    std::mt19937_64 rng(2718);
    std::uniform_int_distribution<uint64_t> bits;
    const double smallest = 1.0 / 1024, largest = 9007199254740992.0;
    for (int i = 0; i < 300000; ++i) {
        const uint64_t b = bits(rng);
        double v;
        std::memcpy(&v, &b, sizeof v);
        // Most bit patterns lie far outside; these are spread over the range.
        const double inside = std::ldexp(1.0 + static_cast<double>(b >> 12) * 0x1p-52,
                                         static_cast<int>(b % 63) - 10) *
                              (b & 1 ? -1 : 1);
        for (double w : {v, inside, std::nextafter(smallest, 0.0), smallest, largest,
                         std::nextafter(largest, 0.0), -0.0}) {
            char room[zarv::short_number_room + 8];
            std::memset(room, '#', sizeof room);
            const char *end = zarv::put_short_number(room, w);
            const double magnitude = std::fabs(w);
            const bool in_range = w == 0 || (magnitude >= smallest && magnitude < largest);
            ASSERT_EQ(end != nullptr, in_range) << std::hexfloat << w;
            for (size_t g = zarv::short_number_room; g < sizeof room; ++g)
                ASSERT_EQ(room[g], '#') << std::hexfloat << w;
            if (end != nullptr) {
                ASSERT_EQ(std::string(room, static_cast<size_t>(end - room)), ours(w))
                    << std::hexfloat << w;
            }
        }
    }
    for (double w : {double(INFINITY), -double(INFINITY), double(NAN), 5e-324}) {
        char room[zarv::short_number_room];
        EXPECT_EQ(zarv::put_short_number(room, w), nullptr) << w;
    }
}

}  // namespace

namespace {

// A run of counts, each written after the last: the digits std::to_string
// gives, within the room promised, whether a count is the next one (its
// text made from the last) or any other.
// A decimal's text written as its exact value, the shortest way the data
// formats write numbers; for every text a double reads, put_number's text
// of that double where the decimal has no more digits than it needs.
TEST(PutDecimal, TheExactValueInItsShortestPlainForm)
{
    const std::pair<const char *, const char *> cases[] = {
        {"634", "634"},       {"634.50", "634.5"}, {"0634.0", "634"},  {"634.", "634"},
        {".5", "0.5"},        {"-.5", "-0.5"},     {"-0012.250", "-12.25"},
        {"0", "0"},           {"000", "0"},        {"-0", "0"},        {"-0.000", "0"},
        {".0", "0"},          {"0.", "0"},         {"-.0", "0"},       {"100", "100"},
        {"100.001", "100.001"}, {"0.0010", "0.001"}, {"10.", "10"},
        {"1.00000000000000000001", "1.00000000000000000001"},
        {"-99999999999999999999999.5", "-99999999999999999999999.5"},
    };
    for (const auto &[decimal, want] : cases) {
        std::string out = "x";
        zarv::put_decimal(out, decimal);
        EXPECT_EQ(out, std::string("x") + want) << decimal;
    }
    for (const char *decimal : {"51.520833333333336", "-0.125", "40009", "0.30000000000000004"}) {
        std::string out;
        zarv::put_decimal(out, decimal);
        EXPECT_EQ(out, ours(std::strtod(decimal, nullptr))) << decimal;
    }
}

TEST(CountDigits, EachCountAsItsDigitsWhateverCameBefore)
{
    struct Run {
        long first;
        long counts;  // how many, one after another
    };
    // A long has 19 digits here, 10 where it is 32 bits wide (Windows).
    const long largest = std::numeric_limits<long>::max();
    long power = 1;
    while (power <= largest / 10)
        power *= 10;
    const Run runs[] = {
        {1, 120000},                // every carry up to six digits
        {9999990, 20},              // eight digits
        {99999995, 10},             // nine, beyond the quick way of put_line_digits
        {power - 10, 10},           // as many as a long has
        {largest - 7, 8},           // up to the largest long
        {5, 1}, {3, 2}, {100, 2}, {1, 3}, {10, 1}, {9, 2}, {7, 1},  // jumps back and on
    };
    zarv::CountDigits digits;
    for (const Run &run : runs) {
        for (long i = 0; i < run.counts; ++i) {
            const long count = run.first + i;
            char room[zarv::line_digits_room + 8];
            std::memset(room, '#', sizeof room);
            const char *end = digits.put(room, count);
            ASSERT_EQ(std::string(room, static_cast<size_t>(end - room)), std::to_string(count));
            for (size_t g = zarv::line_digits_room; g < sizeof room; ++g)
                ASSERT_EQ(room[g], '#') << count;
        }
    }
}

}  // namespace
