#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geo/geo.hpp"
#include "geo/iaru.hpp"
#include "tests/geo_helpers.hpp"

namespace {

// The code page 437 degree sign inside angle texts.
#define DEG "\xF8"

std::string angle(double value)
{
    char out[geo::angle_text_size];
    return geo::angle_text(out, value);
}

TEST(DecodeLocator, CentresOfSubsquares)
{
    struct Case {
        const char *text;
        double longitude;
        double latitude;
    };
    // Exact centres; decoding must give the double nearest to each.
    const Case cases[] = {
        {"JJ00AA", 1.0 / 24, 1.0 / 48},
        {"AA00AA", -180 + 1.0 / 24, -90 + 1.0 / 48},
        {"RR99XX", 180 - 1.0 / 24, 90 - 1.0 / 48},
        {"IO91WM", -0.125, 51 + 12.5 / 24},
        {"IO91XM", -1.0 / 24, 51 + 12.5 / 24},
        {"JO40HC", 8.625, 50 + 2.5 / 24},
        {"II99XX", -1.0 / 24, -1.0 / 48},  // just south-west of 0 N, 0 E
        {"AJ00AA", -180 + 1.0 / 24, 1.0 / 48},
        {"RJ90XA", 180 - 1.0 / 24, 1.0 / 48},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        double longitude = 0, latitude = 0;
        ASSERT_EQ(geo::decode_locator(c.text, longitude, latitude), 0);
        EXPECT_EQ(longitude, c.longitude);
        EXPECT_EQ(latitude, c.latitude);
    }
}

TEST(DecodeLocator, RejectsMalformedTextAndLeavesOutputsAlone)
{
    const char *const cases[] = {
        "",         "JJ00A",    "JJ00AAA",  "SA00AA",   "AS00AA",
        "AA00YA",   "AA00AY",   "AAA0AA",   "AA0AAA",   "jj00aa",
        "JJ00aA",   "@A00AA",   "[A00AA",   "AA/0AA",   "AA:0AA",
        "JJ 0AA",   "JJ00A ",   "\xC1J00AA", "JJ00A\xFF", "JJ00AA\n",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        double longitude = 7.5, latitude = -3.25;
        EXPECT_EQ(geo::decode_locator(text, longitude, latitude), 1);
        EXPECT_EQ(longitude, 7.5);
        EXPECT_EQ(latitude, -3.25);
    }
}

TEST(DecodeLocator, EveryLocatorOfOneFieldRow)
{
    // Every square and subsquare of two corner fields, against the centre
    // worked out from the grid's steps.
    for (const char *field : {"AA", "RR"}) {
        for (int sq = 0; sq < 100; ++sq)
            for (int sub = 0; sub < 24 * 24; ++sub) {
                char text[7] = {field[0], field[1], char('0' + sq / 10),
                                char('0' + sq % 10), char('A' + sub / 24),
                                char('A' + sub % 24), '\0'};
                double longitude, latitude;
                ASSERT_EQ(geo::decode_locator(text, longitude, latitude), 0)
                    << text;
                const double lon0 = (field[0] - 'A') * 20 - 180;
                const double lat0 = (field[1] - 'A') * 10 - 90;
                ASSERT_NEAR(longitude,
                            lon0 + (sq / 10) * 2 + (sub / 24 + 0.5) / 12, 1e-12)
                    << text;
                ASSERT_NEAR(latitude, lat0 + sq % 10 + (sub % 24 + 0.5) / 24,
                            1e-12)
                    << text;
            }
    }
}

TEST(DecodeArea, CentresAndEdgesOfEveryPrecision)
{
    struct Case {
        const char *text;
        double west, east, south, north;  // exact edges
    };
    const Case cases[] = {
        {"JO", 0, 20, 50, 60},
        {"AA", -180, -160, -90, -80},
        {"RR", 160, 180, 80, 90},
        {"JJ00", 0, 2, 0, 1},
        {"II99", -2, 0, -1, 0},
        {"IO91WM", -10.0 / 60, -5.0 / 60, 51.5, 51 + 32.5 / 60},
        {"RR99XX", 180 - 5.0 / 60, 180, 90 - 2.5 / 60, 90},
        {"IO91WM00", -10.0 / 60, -10.0 / 60 + 30.0 / 3600, 51.5, 51.5 + 15.0 / 3600},
        {"RR99XX99", 180 - 30.0 / 3600, 180, 90 - 15.0 / 3600, 90},
        {"JJ00AA00AA", 0, 1.25 / 3600, 0, 0.625 / 3600},
        {"AA00AA00AA", -180, -180 + 1.25 / 3600, -90, -90 + 0.625 / 3600},
        {"RR99XX99XX", 180 - 1.25 / 3600, 180, 90 - 0.625 / 3600, 90},
        {"JO40HC12AB", 8 + 35.0 / 60 + 30.0 / 3600, 8 + 35.0 / 60 + 31.25 / 3600,
         50 + 5.0 / 60 + 30.625 / 3600, 50 + 5.0 / 60 + 31.25 / 3600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        geo::Area area{};
        ASSERT_TRUE(geo::decode_area(c.text, area));
        // Every value is the double nearest to the exact one; the sums
        // above are within a few units in the last place of it.
        const double ulps = 4e-15 * 180;
        EXPECT_NEAR(area.west, c.west, ulps);
        EXPECT_NEAR(area.east, c.east, ulps);
        EXPECT_NEAR(area.south, c.south, ulps);
        EXPECT_NEAR(area.north, c.north, ulps);
        EXPECT_NEAR(area.longitude, (c.west + c.east) / 2, ulps);
        EXPECT_NEAR(area.latitude, (c.south + c.north) / 2, ulps);
    }
}

TEST(DecodeArea, ValuesAreTheNearestDoubles)
{
    // Values that are exact in binary must come out exact, and the
    // six-character centres must be the very doubles decode_locator gives.
    geo::Area area{};
    ASSERT_TRUE(geo::decode_area("IO91WM", area));
    EXPECT_EQ(area.longitude, -0.125);
    EXPECT_EQ(area.south, 51.5);
    EXPECT_EQ(area.west, -0.16666666666666666);
    EXPECT_EQ(area.east, -0.08333333333333333);
    EXPECT_EQ(area.north, 51.541666666666664);
    ASSERT_TRUE(geo::decode_area("JO", area));
    EXPECT_EQ(area.longitude, 10.0);
    EXPECT_EQ(area.latitude, 55.0);

    std::mt19937 rng(61);
    std::uniform_int_distribution<int> field(0, 17), digit(0, 9), sub(0, 23);
    for (int i = 0; i < 10000; ++i) {
        const char text[7] = {char('A' + field(rng)), char('A' + field(rng)),
                              char('0' + digit(rng)), char('0' + digit(rng)),
                              char('A' + sub(rng)),   char('A' + sub(rng)), '\0'};
        double longitude, latitude;
        ASSERT_EQ(geo::decode_locator(text, longitude, latitude), 0);
        ASSERT_TRUE(geo::decode_area(text, area));
        ASSERT_EQ(area.longitude, longitude) << text;
        ASSERT_EQ(area.latitude, latitude) << text;
    }
}

TEST(DecodeArea, EveryExtendedSubsquareOfOneSubsquare)
{
    // The 10 x 10 extended squares and their 24 x 24 subsquares tile the
    // subsquare exactly: each area's edges meet its neighbours'.
    for (int sq = 0; sq < 100; ++sq)
        for (int sub = 0; sub < 24 * 24; ++sub) {
            char text[11] = {'F', 'N', '3', '1', 'P', 'R', char('0' + sq / 10),
                             char('0' + sq % 10), char('A' + sub / 24),
                             char('A' + sub % 24), '\0'};
            geo::Area area{};
            ASSERT_TRUE(geo::decode_area(text, area)) << text;
            const double west = -80 + 2 * 3 + 15 * 5.0 / 60 +
                                (sq / 10 * 24 + sub / 24) * 1.25 / 3600;
            const double south = 40 + 1 + 17 * 2.5 / 60 +
                                 (sq % 10 * 24 + sub % 24) * 0.625 / 3600;
            ASSERT_NEAR(area.west, west, 1e-12) << text;
            ASSERT_NEAR(area.east, west + 1.25 / 3600, 1e-12) << text;
            ASSERT_NEAR(area.south, south, 1e-12) << text;
            ASSERT_NEAR(area.north, south + 0.625 / 3600, 1e-12) << text;
        }
}

TEST(DecodeArea, RejectsEveryCharacterOutOfItsRangeAndOddLengths)
{
    const char *const cases[] = {
        "", "J", "JJ0", "JJ00A", "JJ00AA0", "JJ00AA00A", "JJ00AA00AA0",
        "JJ00AA00AAA", "SA", "AS", "@A", "A[", "jj", "JJ:0", "JJ0/", "JJ00YA",
        "JJ00AY", "JJ00AA:0", "JJ00AA0/", "JJ00AA00YA", "JJ00AA00AY",
        "JJ00AA00Aa", "JJ00AA00A\xC1", "JJ00AA00 A", "JJ0A", "JJAA",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        geo::Area area{1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(geo::decode_area(text, area));
        EXPECT_EQ(area.longitude, 1);
        EXPECT_EQ(area.north, 6);
    }
    // The limits of every character are accepted.
    for (const char *text : {"AA00AA00AA", "RR99XX99XX", "AR09AX09AX", "RA90XA90XA"}) {
        geo::Area area{};
        EXPECT_TRUE(geo::decode_area(text, area)) << text;
    }
}

// The exact decimal text of numerator / denominator, or "" when it has no
// finite one (the reduced denominator holds a factor other than 2 and 5).
std::string exact_decimal(long long numerator, long long denominator)
{
    std::string text = numerator < 0 ? "-" : "";
    unsigned long long n = static_cast<unsigned long long>(numerator < 0 ? -numerator : numerator);
    unsigned long long d = static_cast<unsigned long long>(denominator);
    unsigned long long rest = d;
    while (rest % 2 == 0)
        rest /= 2;
    while (rest % 5 == 0)
        rest /= 5;
    if (n % rest != 0)
        return "";
    text += std::to_string(n / d);
    n %= d;
    if (n != 0) {
        text += '.';
        while (n != 0) {
            n *= 10;
            text += static_cast<char>('0' + n / d);
            n %= d;
        }
    }
    return text;
}

// A decimal text a hair (1e-40) below the exact decimal `text`.
std::string just_below(const std::string &text)
{
    if (text[0] == '-' || text == "0")
        return (text == "0" ? "-0" : text) + (text.find('.') == std::string::npos ? "." : "") + std::string(39, '0') + "1";
    std::string t = text + (text.find('.') == std::string::npos ? "." : "");
    t += std::string(40 - (t.size() - t.find('.') - 1), '0');
    // Subtract one in the last place, borrowing through the zeros.
    for (size_t i = t.size(); i-- > 0;) {
        if (t[i] == '.')
            continue;
        if (t[i] != '0') {
            --t[i];
            break;
        }
        t[i] = '9';
    }
    return t;
}

// What is wrong with a position, in words, or the locator written.
std::string outcome(geo::Encoded result, const char *locator)
{
    switch (result) {
    case geo::Encoded::ok:
        return locator;
    case geo::Encoded::bad_latitude:
        return "bad latitude";
    case geo::Encoded::bad_longitude:
        return "bad longitude";
    case geo::Encoded::bad_precision:
        return "bad precision";
    }
    return "no Encoded";
}

std::string encode(const std::string &latitude, const std::string &longitude, int precision)
{
    char locator[geo::max_locator_length + 1];
    double lat = 0, lon = 0;
    return outcome(
        geo::encode_locator(latitude.c_str(), longitude.c_str(), precision, locator, lat, lon),
        locator);
}

// A random valid locator of `length` characters.
std::string random_locator(std::mt19937 &rng, int length)
{
    static const char first[] = {'A', 'A', '0', '0', 'A', 'A', '0', '0', 'A', 'A'};
    static const int range[] = {18, 18, 10, 10, 24, 24, 10, 10, 24, 24};
    std::string text;
    for (int i = 0; i < length; ++i)
        text += static_cast<char>(first[i] + std::uniform_int_distribution<int>(0, range[i] - 1)(rng));
    return text;
}

// The grid of subsquares by index: every column and every row gives the
// area decode_area gives for its locator, and the index reads back.
TEST(Subsquare, EveryColumnAndRowIsTheAreaOfItsLocator)
{
    const auto locator = [](int column, int row) {
        const char text[] = {static_cast<char>('A' + column / 240),
                             static_cast<char>('A' + row / 240),
                             static_cast<char>('0' + column / 24 % 10),
                             static_cast<char>('0' + row / 24 % 10),
                             static_cast<char>('A' + column % 24),
                             static_cast<char>('A' + row % 24), '\0'};
        return std::string(text);
    };
    for (int i = 0; i < geo::subsquares_per_axis; ++i) {
        // Along a diagonal and along both edges of the grid.
        for (const geo::Subsquare s : {geo::Subsquare{i, i}, geo::Subsquare{i, 0},
                                       geo::Subsquare{0, i},
                                       geo::Subsquare{geo::subsquares_per_axis - 1 - i, i}}) {
            const std::string text = locator(s.column, s.row);
            geo::Area want{}, got = geo::subsquare_area(s);
            ASSERT_TRUE(geo::decode_area(text.c_str(), want)) << text;
            ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << text;
            geo::Subsquare back{-1, -1};
            ASSERT_TRUE(geo::read_subsquare(text.c_str(), back)) << text;
            ASSERT_EQ(back.column, s.column);
            ASSERT_EQ(back.row, s.row);
        }
    }
}

TEST(Subsquare, ReadsSixCharactersAndNoMore)
{
    geo::Subsquare s{-1, -1};
    // What follows the sixth character is not looked at.
    ASSERT_TRUE(geo::read_subsquare("IO91WMxyz", s));
    EXPECT_EQ(s.column, ('I' - 'A') * 240 + 9 * 24 + ('W' - 'A'));
    EXPECT_EQ(s.row, ('O' - 'A') * 240 + 1 * 24 + ('M' - 'A'));
    for (const char *text : {"io91wm", "SA00AA", "AS00AA", "JJ0AAA", "JJ00YA", "JJ00AY",
                             "JJ00A\0", "JJ\0\0AA"}) {
        geo::Subsquare untouched{7, 8};
        EXPECT_FALSE(geo::read_subsquare(text, untouched)) << text;
        EXPECT_EQ(untouched.column, 7);
        EXPECT_EQ(untouched.row, 8);
    }
}

TEST(EncodeLocator, KnownPositions)
{
    struct Case {
        const char *latitude, *longitude;
        int precision;
        const char *locator;
    };
    const Case cases[] = {
        {"51.52", "-0.125", 6, "IO91WM"},
        {"51.52N", "0.125W", 6, "IO91WM"},
        {"51.52n", "0.125w", 6, "IO91WM"},
        {"+51.52", "+0.125", 6, "JO01BM"},
        {"50.104166", "8.625", 6, "JO40HC"},
        {"51.5", "-1", 6, "IO91MM"},           // a corner is its own area's
        {"0", "0", 2, "JJ"},                   // the origin lies north-east
        {"-0", "-0", 10, "JJ00AA00AA"},        // so does minus zero
        {"0.0", "0.000", 4, "JJ00"},
        {"90", "180", 10, "AR09AX09AX"},       // the pole is in the last row
        {"90N", "180W", 4, "AR09"},
        {"-90", "-180", 10, "AA00AA00AA"},
        {"90S", "180E", 2, "AA"},              // 180 E is 180 W
        {"89.9999999999999999999999", "179.99999999999999999999", 10, "RR99XX99XX"},
        {"0.0015625", "0", 10, "JJ00AA00AJ"},  // 9/5760: an edge no double holds
        {"0.0015624999999999999999", "0", 10, "JJ00AA00AI"},
        {"-0.0015625", "0", 10, "JI09AX09AP"},
        {"-0.00156250000000000000001", "0", 10, "JI09AX09AO"},
        {".5", "5.", 4, "JJ20"},
        {"000051.5", "-000001", 6, "IO91MM"},
        // Just either side of an edge that no decimal holds: -1/6.
        {"51.5", "-0.16666666666666666666666666666666666666666666666666666666", 6,
         "IO91WM"},
        {"51.5", "-0.16666666666666666666666666666666666666666666666666666667", 6,
         "IO91VM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.latitude) + " " + c.longitude);
        EXPECT_EQ(encode(c.latitude, c.longitude, c.precision), c.locator);
    }
}

TEST(EncodeLocator, InvalidPositionsAndPrecisions)
{
    // Not a number of degrees on either axis.
    const char *const bad[] = {
        "",     "+",      "-",      ".",     "+.",   "nan",   "NaN",    "inf",  "-inf",
        "infinity", "0x1p3", "0x10", "1e2",   "1E2",  "5 ",    " 5",     "5.5.5", "++5",
        "+-5",  "5NN",    "5N ",    "-5S",   "+5N",  "5Q",    "N",      "5,5",   "1_0",
        "\xC2\xBD", "1000000000000000000000", "5\xFF",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(encode(text, "0", 6), "bad latitude");
        EXPECT_EQ(encode("0", text, 6), "bad longitude");
    }
    // Out of range, or the other axis's hemisphere letter.
    for (const char *text : {"91", "-91", "90.0000000000000000001", "-90.1", "5E", "5W"})
        EXPECT_EQ(encode(text, "0", 6), "bad latitude") << text;
    for (const char *text : {"180.0000000000000000001", "-181", "5N", "5S", "5n"})
        EXPECT_EQ(encode("0", text, 6), "bad longitude") << text;
    EXPECT_EQ(encode("91", "x", 6), "bad latitude");  // the latitude first
    for (int precision : {-2, 0, 1, 3, 5, 7, 9, 11, 12})
        EXPECT_EQ(encode("0", "0", precision), "bad precision") << precision;

    // Nothing is touched on failure.
    char locator[11] = "unchanged";
    double lat = 7, lon = 8;
    EXPECT_EQ(geo::encode_locator("x", "0", 6, locator, lat, lon), geo::Encoded::bad_latitude);
    EXPECT_STREQ(locator, "unchanged");
    EXPECT_EQ(lat, 7);
    EXPECT_EQ(lon, 8);
}

TEST(EncodeLocator, EchoesTheDoublesTheTextsReadAs)
{
    char locator[11];
    double lat = 0, lon = 0;
    ASSERT_EQ(geo::encode_locator("51.52N", "0.125W", 6, locator, lat, lon), geo::Encoded::ok);
    EXPECT_EQ(lat, 51.52);
    EXPECT_EQ(lon, -0.125);
    ASSERT_EQ(geo::encode_locator("0.0015625", "-0.1666666666666666666666666", 10,
                                  locator, lat, lon), geo::Encoded::ok);
    EXPECT_EQ(lat, 0.0015625);
    EXPECT_EQ(lon, -1.0 / 6);
}

TEST(EncodeLocator, EdgesAndCornersOfEveryPrecision)
{
    // Each area's south-west corner, where it is an exact decimal, belongs
    // to it, and a hair below it on either axis to the neighbour.
    std::mt19937 rng(90210);
    int corners = 0;
    for (int precision = 2; precision <= 10; precision += 2)
        for (int i = 0; i < 3000; ++i) {
            const std::string text = random_locator(rng, precision);
            // The finest steps of each axis up to this precision.
            long long count[2] = {1, 1}, index[2] = {0, 0};
            static const int range[] = {18, 18, 10, 10, 24, 24, 10, 10, 24, 24};
            static const char first[] = {'A', 'A', '0', '0', 'A', 'A', '0', '0', 'A', 'A'};
            for (int k = 0; k < precision; ++k) {
                index[k % 2] = index[k % 2] * range[k] + (text[k] - first[k]);
                count[k % 2] *= range[k];
            }
            const std::string west = exact_decimal(360 * index[0] - 180 * count[0], count[0]);
            const std::string south = exact_decimal(180 * index[1] - 90 * count[1], count[1]);
            if (west.empty() || south.empty())
                continue;
            ++corners;
            SCOPED_TRACE(text + " at " + south + " " + west);
            ASSERT_EQ(encode(south, west, precision), text);
            if (index[1] > 0) {
                const std::string below = encode(just_below(south), west, precision);
                ASSERT_NE(below, text);
                geo::Area a{}, b{};
                ASSERT_TRUE(geo::decode_area(text.c_str(), a));
                ASSERT_TRUE(geo::decode_area(below.c_str(), b)) << below;
                EXPECT_EQ(b.north, a.south);
                EXPECT_EQ(b.west, a.west);
            }
            if (index[0] > 0) {
                const std::string left = encode(south, just_below(west), precision);
                geo::Area a{}, b{};
                ASSERT_TRUE(geo::decode_area(text.c_str(), a));
                ASSERT_TRUE(geo::decode_area(left.c_str(), b)) << left;
                EXPECT_EQ(b.east, a.west);
                EXPECT_EQ(b.south, a.south);
            }
        }
    EXPECT_GT(corners, 3000);  // most corners are exact decimals
}

TEST(EncodeLocator, EveryCentreGivesItsLocatorBack)
{
    std::mt19937 rng(4711);
    for (int precision = 2; precision <= 10; precision += 2)
        for (int i = 0; i < 20000; ++i) {
            const std::string text = random_locator(rng, precision);
            geo::Area area{};
            ASSERT_TRUE(geo::decode_area(text.c_str(), area));
            char lat[64], lon[64];
            *std::to_chars(lat, lat + sizeof lat - 1, area.latitude, std::chars_format::fixed).ptr = '\0';
            *std::to_chars(lon, lon + sizeof lon - 1, area.longitude, std::chars_format::fixed).ptr = '\0';
            ASSERT_EQ(encode(lat, lon, precision), text) << lat << " " << lon;
        }
}

// --- The locator of a position held as doubles ----------------------------

// The exact value of a double as a decimal text: every double has one, of
// at most 1074 places after the point.
std::string exact_text(double value)
{
    char text[1200];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1100);
    return std::string(text, written.ptr);
}

std::string locate(double latitude, double longitude, int length)
{
    char locator[geo::max_locator_length + 1] = "untouched";
    const geo::Encoded result = geo::locator_at(latitude, longitude, length, locator);
    if (result != geo::Encoded::ok && std::strcmp(locator, "untouched") != 0)
        return "written though " + outcome(result, locator);
    return outcome(result, locator);
}

// A double's text that reads back as it.
std::string round_trip(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// locator_at of a position against encode_locator of its exact decimals,
// at every length.
void expect_as_encoded(double latitude, double longitude)
{
    const std::string lat = exact_text(latitude), lon = exact_text(longitude);
    for (int length = 2; length <= 10; length += 2)
        ASSERT_EQ(locate(latitude, longitude, length), encode(lat, lon, length))
            << round_trip(latitude) << " " << round_trip(longitude) << " at " << length;
}

TEST(LocatorAt, PolesAntimeridianAndZeros)
{
    struct Case {
        double latitude, longitude;
        int length;
        const char *locator;
    };
    const double below_90 = std::nextafter(90.0, 0.0), below_180 = std::nextafter(180.0, 0.0);
    const Case cases[] = {
        {51.5, -1, 6, "IO91MM"},           // a corner is its own area's
        {51.52, -0.125, 6, "IO91WM"},
        {0, 0, 2, "JJ"},                   // the origin lies north-east
        {-0.0, -0.0, 10, "JJ00AA00AA"},    // so does minus zero
        {90, 180, 10, "AR09AX09AX"},       // the pole is in the last row,
        {90, -180, 4, "AR09"},             // 180 E is 180 W
        {-90, -180, 10, "AA00AA00AA"},
        {below_90, below_180, 10, "RR99XX99XX"},
        {-below_90, -below_180, 10, "AA00AA00AA"},
        {5e-324, -5e-324, 10, "IJ90XA90XA"},  // least doubles either side of 0
        {-5e-324, 5e-324, 10, "JI09AX09AX"},
        {-5e-324, -5e-324, 10, "II99XX99XX"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(round_trip(c.latitude) + " " + round_trip(c.longitude));
        EXPECT_EQ(locate(c.latitude, c.longitude, c.length), c.locator);
        expect_as_encoded(c.latitude, c.longitude);
    }
}

TEST(LocatorAt, OutOfRangeAndNotFiniteWriteNothing)
{
    const double over_90 = std::nextafter(90.0, 100.0), over_180 = std::nextafter(180.0, 200.0);
    const double nan = std::nan(""), inf = HUGE_VAL;
    for (double bad : {over_90, -over_90, 180.0, nan, inf, -inf}) {
        SCOPED_TRACE(round_trip(bad));
        EXPECT_EQ(locate(bad, 0, 6), "bad latitude");
        EXPECT_EQ(locate(bad, nan, 6), "bad latitude");  // the latitude first
    }
    for (double bad : {over_180, -over_180, 360.0, nan, inf, -inf}) {
        SCOPED_TRACE(round_trip(bad));
        EXPECT_EQ(locate(0, bad, 6), "bad longitude");
        EXPECT_EQ(locate(0, bad, 7), "bad longitude");  // before the length
    }
    for (int length : {-2, 0, 1, 3, 5, 7, 9, 11, 12})
        EXPECT_EQ(locate(0, 0, length), "bad precision") << length;
}

TEST(LocatorAt, ExactDecimalsGiveWhatEncodeLocatorGives)
{
    // Multiples of a power of two up to 1/4096 are exact decimals of
    // both kinds; those of 1/64 and 1/128 are the meridians and parallels
    // of the finest grid that doubles hold, and many lie on coarser edges.
    std::mt19937 rng(1901);
    std::uniform_int_distribution<int> places(0, 12);
    for (int i = 0; i < 20000; ++i) {
        const int j = i % 4 == 0 ? 6 + i / 4 % 2 : places(rng);
        const long long scale = 1LL << j;
        const long long lat = std::uniform_int_distribution<long long>(-90 * scale, 90 * scale)(rng);
        const long long lon =
            std::uniform_int_distribution<long long>(-180 * scale, 180 * scale)(rng);
        const double latitude = static_cast<double>(lat) / static_cast<double>(scale);
        const double longitude = static_cast<double>(lon) / static_cast<double>(scale);
        for (int length = 2; length <= 10; length += 2)
            ASSERT_EQ(locate(latitude, longitude, length),
                      encode(exact_decimal(lat, scale), exact_decimal(lon, scale), length))
                << lat << "/" << scale << " " << lon << "/" << scale << " at " << length;
    }
}

TEST(LocatorAt, RandomDoublesAsTheirExactValues)
{
    std::mt19937_64 rng(2099);
    std::uniform_real_distribution<double> any_lat(-90, 90), any_lon(-180, 180);
    // Any bits: a 53-bit fraction at any scale, small ones too.
    const auto any_bits = [&rng](double limit) {
        for (;;) {
            const double fraction =
                static_cast<double>(rng() >> 11) / 9007199254740992.0;  // [0, 1)
            const int scale = std::uniform_int_distribution<int>(-1074, 8)(rng);
            const double value = std::ldexp(fraction, scale) * (rng() % 2 ? -1 : 1);
            if (std::fabs(value) <= limit)
                return value;
        }
    };
    for (int i = 0; i < 3000; ++i) {
        expect_as_encoded(any_lat(rng), any_lon(rng));
        expect_as_encoded(any_bits(90), any_bits(180));
        if (HasFatalFailure())
            return;
    }
}

TEST(LocatorAt, OnEdgesAndADoubleEitherSide)
{
    // Each area's south-west corner as the doubles nearest to it, which
    // lie on the exact edge or a hair either side, and the doubles next
    // to them: each where its exact value lies.
    std::mt19937 rng(2026);
    for (int length = 2; length <= 10; length += 2)
        for (int i = 0; i < 400; ++i) {
            const std::string text = random_locator(rng, length);
            geo::Area area{};
            ASSERT_TRUE(geo::decode_area(text.c_str(), area));
            for (double latitude : {std::nextafter(area.south, -90.0), area.south,
                                    std::nextafter(area.south, 90.0)})
                for (double longitude : {std::nextafter(area.west, -180.0), area.west,
                                         std::nextafter(area.west, 180.0)})
                    expect_as_encoded(latitude, longitude);
            // The centre, far from every edge, is the area's own.
            ASSERT_EQ(locate(area.latitude, area.longitude, length), text);
        }
}

TEST(AngleText, FieldsTruncationBlanksAndWrap)
{
    struct Case {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {1.0 / 48, "    " DEG " 1'15\""},
        {1.0 / 24, "    " DEG " 2'30\""},
        {90 - 1.0 / 48, "  89" DEG "58'45\""},
        {180 - 1.0 / 24, " 179" DEG "57'30\""},
        {180.0, " 180" DEG "  '  \""},
        {0.0, "    " DEG "  '  \""},
        {360.0, "    " DEG "  '  \""},
        {360.0 + 0.9 / 3600, "    " DEG "  '  \""},  // under a second past
        {90.0325952, "  90" DEG " 1'57\""},
        {269.9674048, " 269" DEG "58' 2\""},
        {449.9674048, "  89" DEG "58' 2\""},
        {100.9509621, " 100" DEG "57' 3\""},
        {287.7387138, " 287" DEG "44'19\""},
        {359.99999, " 359" DEG "59'59\""},  // more than 1e-8 short of 360
        {450.0, "  90" DEG "  '  \""},
        {10.0 + 59.9 / 3600, "  10" DEG "  '59\""},  // truncated, not rounded
        {1.0 / 60 - 1e-9, "    " DEG " 1'  \""},      // lifted by the addend
        {1.0 / 60 - 1e-7, "    " DEG "  '59\""},      // too far below to lift
        {51 + 12.5 / 24, "  51" DEG "31'15\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(angle(c.value), c.text);
        EXPECT_EQ(std::strlen(c.text), 11u);
    }
}

TEST(AngleText, EverySubsquareCentrePrintsItsExactSeconds)
{
    // Centres lie on odd multiples of 75 seconds; each must print as the
    // exact degrees, minutes and seconds of that multiple.
    for (int k = 1; k < 2 * 180 * 48; k += 2) {
        const double value = k / 48.0;
        const int seconds = k * 75;
        char expected[32];
        std::snprintf(expected, sizeof expected, "%4.0d" DEG "%2.0d'%2.0d\"",
                      seconds / 3600, seconds / 60 % 60, seconds % 60);
        ASSERT_EQ(angle(value), expected) << "k = " << k;
    }
}

TEST(AngleText, NonFiniteValuesGiveAnElevenCharacterMarker)
{
    for (double v : {NAN, INFINITY})
        EXPECT_EQ(angle(v), "   ?" DEG " ?' ?\"");
}

// The parts an angle text shows, its blanks read as 0: degrees in its
// first four characters, minutes and seconds in two after the degree sign
// and after the apostrophe.
geo::AngleParts parts_shown(const std::string &text)
{
    const auto field = [&text](size_t at, size_t width) {
        int value = 0;
        bool minus = false;
        for (size_t i = at; i < at + width; ++i) {
            if (text[i] == '-')
                minus = true;
            else if (text[i] != ' ')
                value = value * 10 + (text[i] - '0');
        }
        return minus ? -value : value;
    };
    return {true, field(0, 4), field(5, 2), field(8, 2)};
}

void expect_parts(const geo::AngleParts &got, const geo::AngleParts &want)
{
    EXPECT_EQ(got.known, want.known);
    EXPECT_EQ(got.degrees, want.degrees);
    EXPECT_EQ(got.minutes, want.minutes);
    EXPECT_EQ(got.seconds, want.seconds);
}

TEST(AngleParts, ThePartsAngleTextWritesAtItsEdges)
{
    struct Case {
        double value;
        geo::AngleParts parts;
    };
    const Case cases[] = {
        {1.0 / 48, {true, 0, 1, 15}},
        {90 - 1.0 / 48, {true, 89, 58, 45}},
        {180.0, {true, 180, 0, 0}},
        {0.0, {true, 0, 0, 0}},
        {-0.0, {true, 0, 0, 0}},
        {360.0, {true, 0, 0, 0}},
        {360.0 - 1e-9, {true, 0, 0, 0}},             // lifted to 360, which is 0
        {360.0 + 0.9 / 3600, {true, 0, 0, 0}},       // under a second past
        {449.9674048, {true, 89, 58, 2}},
        {359.99999, {true, 359, 59, 59}},            // more than 1e-8 short of 360
        {10.0 + 59.9 / 3600, {true, 10, 0, 59}},     // truncated, not rounded
        {1.0 / 60 - 1e-9, {true, 0, 1, 0}},          // lifted by the addend
        {1.0 / 60 - 1e-7, {true, 0, 0, 59}},         // too far below to lift
        {51 + 12.5 / 24, {true, 51, 31, 15}},
        {-1e-9, {true, 0, 0, 0}},                    // lifted to above 0
        {-12.5, {true, -12, 29, 59}},                // no angle_text takes, as it writes it
        {1e300, {true, 0, 0, 0}},
        {std::nan(""), {false, 0, 0, 0}},
        {HUGE_VAL, {false, 0, 0, 0}},
        {-HUGE_VAL, {false, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const geo::AngleParts parts = geo::angle_parts(c.value);
        expect_parts(parts, c.parts);
        if (parts.known)
            expect_parts(parts_shown(angle(c.value)), parts);
        else
            EXPECT_EQ(angle(c.value), "   ?" DEG " ?' ?\"");
    }
}

TEST(AngleParts, EverySecondAndHalfSecondRoundTheCircleAndOn)
{
    // A whole second, its double a hair either side of it, is that second;
    // half a second past it too; and angle_text shows the same parts.
    // From 0 to a degree past a whole turn, which comes round to 0.
    for (long k = 0; k < 361L * 3600; ++k) {
        const long second = k % (360L * 3600);
        const geo::AngleParts want = {true, static_cast<int>(second / 3600),
                                      static_cast<int>(second / 60 % 60),
                                      static_cast<int>(second % 60)};
        for (double value : {k / 3600.0, (k + 0.5) / 3600.0}) {
            const geo::AngleParts got = geo::angle_parts(value);
            const geo::AngleParts shown = parts_shown(angle(value));
            ASSERT_TRUE(got.known && got.degrees == want.degrees &&
                        got.minutes == want.minutes && got.seconds == want.seconds &&
                        shown.degrees == got.degrees && shown.minutes == got.minutes &&
                        shown.seconds == got.seconds)
                << value << " gives " << got.degrees << " " << got.minutes << " "
                << got.seconds << ", shown " << angle(value);
        }
    }
}

TEST(AngleText, DecimalsAreTruncatedExactly)
{
    struct Case {
        const char *decimal, *text;
    };
    const Case cases[] = {
        {"51.52", "  51" DEG "31'12\""},
        {"51.999999995", "  51" DEG "59'59\""},  // a double would round up to 52
        {"-0.000000001", "    " DEG "  '  \""},
        {"89.999999999", "  89" DEG "59'59\""},
        {"179.999999999W", " 179" DEG "59'59\""},
        {"0.125W", "    " DEG " 7'30\""},
        {"+90", "  90" DEG "  '  \""},
        {"180", " 180" DEG "  '  \""},
        {"0.0166666", "    " DEG "  '59\""},   // just short of a minute
        {"0.01666666666666666666666667", "    " DEG " 1'  \""},
        {".5", "    " DEG "30'  \""},
        {"000051.5", "  51" DEG "30'  \""},
        {"-0", "    " DEG "  '  \""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.decimal);
        char out[geo::angle_text_size];
        EXPECT_STREQ(geo::decimal_angle_text(out, c.decimal), c.text);
    }
    char out[geo::angle_text_size];
    for (const char *bad : {"", "x", "1000", "-"})
        EXPECT_STREQ(geo::decimal_angle_text(out, bad), "   ?" DEG " ?' ?\"") << bad;
}

TEST(AngleText, HemispheresOfDecimalsAreExact)
{
    const std::string tiny = "0." + std::string(400, '0') + "1";  // no double holds it
    struct Case {
        std::string decimal;
        bool negative;
    };
    const Case cases[] = {
        {"-0.5", true},   {"0.5S", true},   {"0.5w", true},  {"0.5N", false}, {"0.5", false},
        {"-0", false},    {"-0.000", false}, {"0S", false},  {"+1", false},   {"-" + tiny, true},
        {tiny + "W", true}, {tiny, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(geo::decimal_is_negative(c.decimal), c.negative) << c.decimal.substr(0, 12);
}

// A course that is 0 must be +0: a data format writes -0 as it is.
void expect_course(double course)
{
    EXPECT_GE(course, 0.0);
    EXPECT_LT(course, 360.0);
    EXPECT_FALSE(std::signbit(course));
}

TEST(GreatCircle, DueNorthAndSouthArePlainZeroAndHalfCircle)
{
    // A and B on one meridian: the course towards the pole is 0, never -0.
    struct Case {
        const char *a, *b;
        double ab, ba;
    };
    const Case cases[] = {
        {"CQ41RW", "CM43RB", 180, 0},
        {"CM43RB", "CQ41RW", 0, 180},
        {"JJ00AB", "JJ00AA", 180, 0},
        {"AA00AA", "AR00AX", 0, 180},
        {"RR99XX", "RA99XA", 180, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        double lon_a, lat_a, lon_b, lat_b, km, ab, ba;
        ASSERT_EQ(geo::decode_locator(c.a, lon_a, lat_a), 0);
        ASSERT_EQ(geo::decode_locator(c.b, lon_b, lat_b), 0);
        sphere_great_circle(lon_a, lat_a, lon_b, lat_b, km, ab, ba);
        EXPECT_EQ(ab, c.ab);
        EXPECT_EQ(ba, c.ba);
        expect_course(ab);
        expect_course(ba);
    }
}

TEST(LongPath, CoursesJustShortOf180TurnToZeroNot360)
{
    // 179.99999999999997 + 180 rounds to 360 itself.
    const double below_180 = std::nextafter(180.0, 0.0);
    for (double course : {below_180, std::nextafter(below_180, 0.0), 179.99999999999997}) {
        double long_km, long_ab, long_ba;
        sphere_long_path(1000, course, course, long_km, long_ab, long_ba);
        expect_course(long_ab);
        EXPECT_NEAR(std::min(long_ab, 360.0 - long_ab), 0.0, 1e-13) << course;
    }

    // Every pair of fields, and every pair of squares on opposite
    // meridians, where the courses are close to 180.
    std::vector<std::string> texts;
    for (char lon = 'A'; lon <= 'R'; ++lon)
        for (char lat = 'A'; lat <= 'R'; ++lat)
            texts.push_back({lon, lat});
    int checked = 0;
    const auto check = [&checked](const geo::Area &a, const geo::Area &b) {
        double km, ab, ba, long_km, long_ab, long_ba;
        sphere_great_circle(a.longitude, a.latitude, b.longitude, b.latitude, km, ab, ba);
        sphere_long_path(km, ab, ba, long_km, long_ab, long_ba);
        for (double c : {ab, ba, long_ab, long_ba})
            expect_course(c);
        ++checked;
        return !HasFailure();
    };
    std::vector<geo::Area> fields(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(geo::decode_area(texts[i].c_str(), fields[i]));
    for (const geo::Area &a : fields)
        for (const geo::Area &b : fields)
            ASSERT_TRUE(check(a, b));
    const std::string digits = "0123456789";
    for (char field_lon = 'A'; field_lon <= 'I'; ++field_lon)
        for (char lon = '0'; lon <= '9'; ++lon)
            for (char field_a = 'A'; field_a <= 'R'; ++field_a)
                for (char field_b = 'A'; field_b <= 'R'; ++field_b) {
                    // The meridian 180 degrees east: nine fields on.
                    const char east = static_cast<char>(field_lon + 9);
                    for (char lat : digits) {
                        geo::Area a{}, b{};
                        const std::string ta{field_lon, field_a, lon, lat};
                        const std::string tb{east, field_b, lon, '9'};
                        ASSERT_TRUE(geo::decode_area(ta.c_str(), a));
                        ASSERT_TRUE(geo::decode_area(tb.c_str(), b));
                        ASSERT_TRUE(check(a, b)) << ta << " " << tb;
                        ASSERT_TRUE(check(b, a)) << tb << " " << ta;
                    }
                }
    EXPECT_GT(checked, 100000);
}

TEST(LongPath, CoursesTurnedAboutStayInRange)
{
    struct Case {
        double course, turned;
    };
    const Case cases[] = {{0, 180}, {90, 270}, {179.999, 359.999}, {180, 0},
                          {270, 90}, {359.99999999, 179.99999999}};
    for (const Case &c : cases) {
        double long_km, long_ab, long_ba;
        sphere_long_path(1000, c.course, c.course, long_km, long_ab, long_ba);
        EXPECT_NEAR(long_ab, c.turned, 1e-9) << c.course;
        EXPECT_EQ(long_km, geo::earth_circumference_km - 1000);
    }
}

// Grids meet at their common edge's middle or their common corner, and
// only grids of one size that touch so meet at all.
TEST(MeetingPoint, EdgesAndCornersOfNeighbours)
{
    struct Case {
        std::vector<const char *> grids;
        bool meet;
        double longitude, latitude;
    };
    const Case cases[] = {
        {{"FN31", "FN41"}, true, -72, 41.5},
        {{"FN41", "FN31"}, true, -72, 41.5},
        {{"FN31", "FN32"}, true, -73, 42},
        {{"FN32", "FN31"}, true, -73, 42},
        {{"FN31", "FN41", "FN32", "FN42"}, true, -72, 42},
        {{"FN42", "FN31", "FN41", "FN32"}, true, -72, 42},
        {{"JO", "JP"}, true, 10, 60},
        {{"IO91WM", "IO91XM"}, true, -1.0 / 12, 51.520833333333336},
        // Across the meridian of 180 degrees.
        {{"RK99", "AK09"}, true, 180, 19.5},
        {{"RK99", "AK09", "RL90", "AL00"}, true, 180, 20},
        // Apart, twice, of two sizes, or of other counts.
        {{"FN31", "FN33"}, false, 0, 0},
        {{"FN31", "FN42"}, false, 0, 0},
        {{"FN31", "FN31"}, false, 0, 0},
        {{"FN31", "FN41AA"}, false, 0, 0},
        {{"FN31", "FN41", "FN51", "FN61"}, false, 0, 0},
        {{"FN31", "FN41", "FN32", "FN32"}, false, 0, 0},
        {{"FN31", "FN41", "FN42", "FN52"}, false, 0, 0},
        {{"FN31", "FN41", "FN32"}, false, 0, 0},
        {{"FN31"}, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.grids));
        std::vector<geo::Area> areas;
        for (const char *grid : c.grids) {
            geo::Area area;
            ASSERT_TRUE(geo::decode_area(grid, area));
            areas.push_back(area);
        }
        double longitude = 99, latitude = 99;
        ASSERT_EQ(geo::meeting_point(areas.data(), static_cast<int>(areas.size()), longitude,
                                     latitude),
                  c.meet);
        if (c.meet) {
            EXPECT_EQ(longitude, c.longitude);
            EXPECT_EQ(latitude, c.latitude);
        } else {
            EXPECT_EQ(longitude, 99);
            EXPECT_EQ(latitude, 99);
        }
    }
}

// The sun's states through the year, and a day's events in order.
TEST(Sun, StatesAndTheOrderOfADay)
{
    EXPECT_EQ(geo::days_from_j2000(2000, 1, 1), -0.5);
    EXPECT_EQ(geo::days_from_j2000(2026, 12, 22), 9851.5);
    struct Case {
        double latitude;
        int month, day;
        geo::SunDay::State state;
    };
    const Case cases[] = {
        {51.5, 12, 22, geo::SunDay::normal},      {0, 3, 20, geo::SunDay::normal},
        {80, 12, 21, geo::SunDay::polar_night},   {80, 6, 21, geo::SunDay::polar_day},
        {-80, 12, 21, geo::SunDay::polar_day},    {64, 6, 21, geo::SunDay::white_night},
        {90, 12, 21, geo::SunDay::polar_night},   {-90, 12, 21, geo::SunDay::polar_day},
        {68, 12, 21, geo::SunDay::polar_night},   {62, 6, 21, geo::SunDay::white_night},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.month << "-" << c.day);
        const geo::SunDay d = geo::sun_day(2026, c.month, c.day, c.latitude, 10);
        EXPECT_EQ(d.state, c.state);
        const bool rises = c.state == geo::SunDay::normal || c.state == geo::SunDay::white_night;
        EXPECT_EQ(d.sunrise.has, rises);
        EXPECT_EQ(d.sunset.has, rises);
        EXPECT_EQ(d.dawn.has, c.state == geo::SunDay::normal ||
                                  (c.state == geo::SunDay::polar_night && d.max_altitude > -6));
        if (c.state == geo::SunDay::normal) {
            EXPECT_LT(d.dawn.minutes, d.sunrise.minutes);
            EXPECT_LT(d.sunrise.minutes, d.noon);
            EXPECT_LT(d.noon, d.sunset.minutes);
            EXPECT_LT(d.sunset.minutes, d.dusk.minutes);
        }
    }
    // Far east, the day's events begin on the UTC day before.
    const geo::SunDay tokyo = geo::sun_day(2026, 12, 22, 35.7, 139.7);
    EXPECT_LT(tokyo.sunrise.minutes, 0);
    EXPECT_GT(tokyo.noon, 0);
}

// Over two years, at every half degree from 55 to the poles of both
// hemispheres and a few hundredths from them, each day has the events its
// state says: a normal day all four, every other state all but those it
// names. Polar night has no sunrise or sunset, and a dawn where the sun
// climbs from more than 6 degrees below to within 6, a dusk where it
// sinks back.
TEST(Sun, EachStateHasTheEventsItSays)
{
    struct Has {
        bool dawn, sunrise, sunset, dusk;
    };
    // By state; polar night's dawn and dusk are looked at apart.
    const Has events[] = {
        {true, true, true, true},     // normal
        {false, false, false, false},  // polar day
        {false, false, false, false},  // polar night
        {false, true, true, false},    // white night
        {true, true, true, false},     // white night begins
        {false, true, true, true},     // white night ends
        {false, true, false, false},   // polar day begins
        {false, false, true, false},   // polar day ends
    };
    struct Date {
        int year, month, day;
    };
    std::vector<Date> dates;
    const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int year = 2026; year <= 2027; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= month_days[month - 1]; ++day)
                dates.push_back({year, month, day});
    std::vector<double> latitudes;
    for (int i = 110; i <= 180; ++i)
        latitudes.push_back(i / 2.0);
    latitudes.insert(latitudes.end(), {89.9, 89.95, 89.99});
    int seen[std::size(events)] = {};
    const auto check = [&](double latitude, double longitude, const Date &date) {
        const geo::SunDay d = geo::sun_day(date.year, date.month, date.day, latitude, longitude);
        const int state = static_cast<int>(d.state);
        ASSERT_GE(state, 0);
        ASSERT_LT(state, static_cast<int>(std::size(events)));
        ++seen[state];
        Has want = events[state];
        if (d.state == geo::SunDay::polar_night) {
            EXPECT_LT(d.max_altitude, geo::sunrise_altitude);
            const double start = geo::days_from_j2000(date.year, date.month, date.day);
            const double morning =
                geo::sun_altitude(latitude, longitude, start + (d.noon - 720) / 1440);
            const double evening =
                geo::sun_altitude(latitude, longitude, start + (d.noon + 720) / 1440);
            // Where the sun all but touches 6 degrees below, either answer
            // is good.
            if (std::fabs(morning + 6) < 1e-4 || std::fabs(evening + 6) < 1e-4 ||
                std::fabs(d.max_altitude + 6) < 1e-4)
                return;
            want.dawn = morning < -6 && d.max_altitude >= -6;
            want.dusk = evening < -6 && d.max_altitude >= -6;
        }
        if (d.state == geo::SunDay::polar_day) {
            EXPECT_GE(d.max_altitude, geo::sunrise_altitude);
        }
        if (d.dawn.has != want.dawn || d.sunrise.has != want.sunrise ||
            d.sunset.has != want.sunset || d.dusk.has != want.dusk)
            ADD_FAILURE() << latitude << " " << longitude << " " << date.year << "-"
                          << date.month << "-" << date.day << ": state " << state << ", dawn "
                          << d.dawn.has << ", sunrise " << d.sunrise.has << ", sunset "
                          << d.sunset.has << ", dusk " << d.dusk.has;
    };
    for (const double north : latitudes)
        for (const double latitude : {north, -north})
            for (const double longitude : {37.3, -120.0})
                for (const Date &date : dates)
                    check(latitude, longitude, date);
    for (size_t state = 0; state < std::size(events); ++state)
        EXPECT_GT(seen[state], 0) << "state " << state;
}

// The highest altitude is the sun's highest within half a day of noon,
// not its altitude at noon: near a pole its declination, moving through
// the day, may carry it higher. Each is held against the altitudes of the
// day a minute apart, and of the minutes around the best of them a
// thousandth of a minute apart.
TEST(Sun, HighestIsTheDaysHighest)
{
    struct Date {
        int year, month, day;
    };
    const Date dates[] = {{2026, 3, 20}, {2026, 6, 21}, {2026, 9, 23},
                          {2026, 12, 21}, {2026, 1, 15}, {2024, 2, 29}};
    for (const double latitude : {90.0, 89.99, 89.9, 89.5, 88.5, 88.0, 80.0, 66.56, 45.0,
                                  23.44, 0.0, -23.44, -60.0, -89.9, -90.0})
        for (const Date &date : dates) {
            SCOPED_TRACE(testing::Message() << latitude << " " << date.year << "-"
                                            << date.month << "-" << date.day);
            const double longitude = 37.3;
            const geo::SunDay d = geo::sun_day(date.year, date.month, date.day, latitude,
                                               longitude);
            const double start = geo::days_from_j2000(date.year, date.month, date.day);
            const auto altitude = [&](double minutes) {
                return geo::sun_altitude(latitude, longitude, start + minutes / 1440);
            };
            double best = d.noon - 720, best_altitude = altitude(best);
            for (int i = 1; i <= 1440; ++i)
                if (altitude(d.noon - 720 + i) > best_altitude) {
                    best = d.noon - 720 + i;
                    best_altitude = altitude(best);
                }
            for (int i = -1000; i <= 1000; ++i) {
                const double minutes = best + i / 1000.0;
                if (minutes >= d.noon - 720 && minutes <= d.noon + 720)
                    best_altitude = std::max(best_altitude, altitude(minutes));
            }
            // The day's sun is drawn through three of its places, good to
            // a millionth of a degree.
            EXPECT_NEAR(d.max_altitude, best_altitude, 1e-5);
        }
    // At the north pole at the equinox the sun climbs all day: its highest
    // is where the day ends, not where it is at noon, 0.2 degrees lower.
    const geo::SunDay pole = geo::sun_day(2026, 3, 20, 90, 0);
    const double noon = geo::days_from_j2000(2026, 3, 20) + pole.noon / 1440;
    EXPECT_NEAR(pole.max_altitude, geo::sun_altitude(90, 0, noon + 0.5), 1e-5);
    EXPECT_NEAR(pole.max_altitude, 0.154, 0.001);
    EXPECT_NEAR(geo::sun_altitude(90, 0, noon), -0.044, 0.001);
}

// One place twice shares all its twilight: from dawn to sunrise and from
// sunset to dusk; a place in polar day shares none.
TEST(Sun, SharedTwilightOfOnePlaceIsItsOwn)
{
    const geo::SunDay d = geo::sun_day(2026, 12, 22, 51.52, -0.125);
    const geo::SharedTwilight same =
        geo::shared_twilight(2026, 12, 22, 51.52, -0.125, 51.52, -0.125);
    ASSERT_EQ(same.count, 2);
    EXPECT_EQ(same.stretch[0].start, d.dawn.minutes);
    EXPECT_EQ(same.stretch[0].end, d.sunrise.minutes);
    EXPECT_EQ(same.stretch[1].start, d.sunset.minutes);
    EXPECT_EQ(same.stretch[1].end, d.dusk.minutes);
    EXPECT_EQ(geo::shared_twilight(2026, 6, 21, 80, 10, 51.52, -0.125).count, 0);
    // A white night's twilight runs over midnight: the day's stretches end
    // and begin at its edges.
    const geo::SharedTwilight white = geo::shared_twilight(2026, 6, 21, 64, 0, 64, 0);
    ASSERT_GE(white.count, 2);
    EXPECT_EQ(white.stretch[0].start, 0);
    EXPECT_EQ(white.stretch[white.count - 1].end, 1440);
}

}  // namespace

// IARU Region 1's points (geo/iaru.hpp): distances on its sphere worked
// out by hand where they are rational (along a meridian, 111.2 / 48 =
// 139 / 60 km per 1/48 degree of latitude) or, near a whole or half
// kilometre, in 70-digit decimal arithmetic (tests/edi_test.py does it
// anew for every pair of tests/edi/near-whole.txt), and the points of
// each rule.
TEST(Iaru, PointsOfEachRule)
{
    struct Case {
        const char *a, *b;
        long halves;  // floor(2 km)
        bool at_whole;
        long iaru, truncate, commenced, round;
    } cases[] = {
        // 60/48 degree: 139 km exactly.
        {"JO40HA", "JO41HG", 278, true, 140, 139, 139, 139},
        // 1 degree: 111.2 km.
        {"JO40HA", "JO41HA", 222, false, 112, 111, 112, 111},
        // 30/48 degree: 69.5 km, a half.
        {"JO40HA", "JO40HP", 139, false, 70, 69, 70, 70},
        // One centre twice: 0 km, which scores 1.
        {"JO40", "JO40", 0, true, 1, 1, 1, 1},
        // Over the north pole: 2 x 433/48 degree, 2006.23.. km.
        {"AR00AX", "JR00AX", 4012, false, 2007, 2006, 2007, 2006},
        // 4489.500000007596 km (decimal): a hair above the half.
        {"IO91WM", "GM52KC", 8979, false, 4490, 4489, 4490, 4490},
        // 15526.499999992404 km: a hair below the half.
        {"IO91WM", "CF47KV", 31052, false, 15527, 15526, 15527, 15526},
        // 5633.999999993363 km: a hair below a whole.
        {"JN45AA", "DQ87CM", 11267, false, 5634, 5633, 5634, 5634},
        // 14382.000000006636 km: a hair above a whole.
        {"JN45AA", "FB92WL", 28764, false, 14383, 14382, 14383, 14382},
        // The Region's rule, against a log that claims 116.
        {"KN16SS", "KN27HM", 233, false, 117, 116, 117, 117},
    };
    for (const Case &c : cases) {
        geo::IaruCentre a, b;
        ASSERT_TRUE(geo::iaru_centre(c.a, static_cast<int>(std::strlen(c.a)), a)) << c.a;
        ASSERT_TRUE(geo::iaru_centre(c.b, static_cast<int>(std::strlen(c.b)), b)) << c.b;
        for (int turn = 0; turn < 2; ++turn) {
            const geo::IaruDistance d = turn == 0 ? geo::iaru_distance(a, b) : geo::iaru_distance(b, a);
            EXPECT_EQ(d.halves, c.halves) << c.a << ' ' << c.b << ' ' << d.km;
            EXPECT_EQ(d.whole, c.halves / 2) << c.a << ' ' << c.b;
            EXPECT_EQ(d.at_whole, c.at_whole) << c.a << ' ' << c.b;
            EXPECT_NEAR(d.km, c.halves / 2.0, 0.5 + 1e-9) << c.a << ' ' << c.b;
            EXPECT_EQ(geo::iaru_points(d, geo::PointRule::iaru, 1), c.iaru) << c.a << ' ' << c.b;
            EXPECT_EQ(geo::iaru_points(d, geo::PointRule::truncate, 1), c.truncate) << c.a;
            EXPECT_EQ(geo::iaru_points(d, geo::PointRule::commenced, 1), c.commenced) << c.a;
            EXPECT_EQ(geo::iaru_points(d, geo::PointRule::round, 1), c.round) << c.a;
            EXPECT_EQ(geo::iaru_points(d, geo::PointRule::iaru, 4), 4 * c.iaru) << c.a;
        }
    }
}

TEST(Iaru, CentresOfFourAndSixCharacters)
{
    // 111.2 km a degree, to the double.
    EXPECT_NEAR(geo::iaru_radius_km * geo::pi / 180, 111.2, 1e-12);
    geo::IaruCentre c;
    ASSERT_TRUE(geo::iaru_centre("jo40hc", 6, c));  // either case
    // J: 9 fields of 20 degrees, 4: 4 squares of 2, H: 7 subsquares of
    // 1/12, and half of one: in 1/24 degree.
    EXPECT_EQ(c.longitude, 9 * 480 + 4 * 48 + 7 * 2 + 1);
    EXPECT_EQ(c.latitude, 14 * 480 + 0 * 48 + 2 * 2 + 1);
    ASSERT_TRUE(geo::iaru_centre("JO40", 4, c));
    EXPECT_EQ(c.longitude, 9 * 480 + 4 * 48 + 24);
    EXPECT_EQ(c.latitude, 14 * 480 + 24);
    const geo::IaruCentre untouched = c;
    for (const char *bad : {"JS40", "SO40", "JOA0", "JO40HY", "JO40H", "JO", "JO40HC00", "J@40"}) {
        EXPECT_FALSE(geo::iaru_centre(bad, static_cast<int>(std::strlen(bad)), c)) << bad;
        EXPECT_EQ(c.longitude, untouched.longitude);
    }
}
