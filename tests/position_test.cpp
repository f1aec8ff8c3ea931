// Positions as people write them (text/position.hpp), read into geo's
// exact angles: every form against the exact rational it stands for,
// cells decided from that rational by whole numbers alone, and today's
// decimals against encode_locator, which has always read them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geo/geo.hpp"
#include "text/position.hpp"

namespace {

using zarv::PositionFault;

// An exact angle as a fraction num / den of a degree, den > 0.
struct Rational {
    int64_t num, den;
};

// The ten-character locator of an exact position, from whole numbers only:
// floor((value + 90) 5760) and floor((value + 180) 2880) cells, the pole
// in the last row and 180 the column of -180.
std::string locator_of(Rational lat, Rational lon)
{
    const auto floor_div = [](int64_t a, int64_t b) {
        return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
    };
    const long count = geo::grid_cells_per_axis(10);
    long row = static_cast<long>(floor_div((lat.num + 90 * lat.den) * 5760, lat.den));
    long column = static_cast<long>(floor_div((lon.num + 180 * lon.den) * 2880, lon.den));
    row = std::min(row, count - 1);
    column %= count;
    char out[11];
    geo::cell_locator(10, column, row, out);
    return out;
}

// The double nearest to a fraction whose parts a double holds exactly: one
// division, correctly rounded.
double nearest(Rational r)
{
    return static_cast<double>(r.num) / static_cast<double>(r.den);
}

struct Read {
    PositionFault fault;
    int at;
    bool on_latitude;
    geo::ExactAngle latitude, longitude;
};

// Reads `words` as --locate does; false where they are no one position.
// The angles read point into the words.
bool read(const std::vector<std::string> &words, Read &result)
{
    std::vector<std::string_view> views(words.begin(), words.end());
    zarv::AngleWords angles[2];
    if (!zarv::split_position(views.data(), views.size(), angles))
        return false;
    zarv::PositionReading reading;
    zarv::read_position(angles, reading);
    result = {reading.fault, reading.at, reading.on_latitude, reading.latitude,
              reading.longitude};
    return true;
}

TEST(Position, EveryNotationIsItsExactValue)
{
    struct Case {
        std::vector<std::string> words;
        Rational latitude, longitude;
    };
    const Case cases[] = {
        // Decimals, as --locate has always read them, and with letters in front.
        {{"52.5208", "13.375"}, {525208, 10000}, {13375, 1000}},
        {{"N52.5208", "E13.375"}, {525208, 10000}, {13375, 1000}},
        {{"s52.5", "w13"}, {-525, 10}, {-13, 1}},
        {{"+52.5N", "+13E"}, {525, 10}, {13, 1}},
        {{".5", "5."}, {1, 2}, {5, 1}},
        // Degrees, minutes and seconds with every mark.
        {{"52\xC2\xB0" "31'15\"N", "13\xC2\xB0" "22'30\"E"}, {189075, 3600}, {48150, 3600}},
        {{"52d31'15\"N", "13d22'30\"E"}, {189075, 3600}, {48150, 3600}},
        {{"52D31'15\"S", "13d22'30\"W"}, {-189075, 3600}, {-48150, 3600}},
        {{"52\xC2\xB0" "31\xE2\x80\xB2" "15\xE2\x80\xB3N", "13"}, {189075, 3600}, {13, 1}},
        {{"52\xC2\xB0" "31\xE2\x80\x99" "15\xE2\x80\x9DN", "13"}, {189075, 3600}, {13, 1}},
        {{"52\xC2\xB0" "31'15''N", "13"}, {189075, 3600}, {13, 1}},
        {{"52\xC2\xBA" "31\xC2\xB4N", "13\xCB\x9A"}, {3151, 60}, {13, 1}},
        {{"52\xC2\xB0" "31\xE2\x80\xB2\xE2\x80\xB2", "13"}, {52 * 3600 + 31, 3600}, {13, 1}},
        {{"52d15\"", "13"}, {52 * 3600 + 15, 3600}, {13, 1}},
        {{"30'", "13\""}, {1, 2}, {13, 3600}},
        // The least mark left out.
        {{"44d24", "33d18N"}, {333, 10}, {444, 10}},
        {{"52d31'15", "13d22'30.5"}, {189075, 3600}, {481505, 36000}},
        // Decimal minutes and seconds.
        {{"52\xC2\xB0" "31.25'N", "13\xC2\xB0" "22.5'E"}, {315125, 6000}, {8025, 600}},
        {{"52:31.25", "13:22:30.125"}, {315125, 6000}, {48150125, 3600000}},
        {{"52d31'15.0000001\"", "0"}, {1890750000001, 36000000000}, {0, 1}},
        // Colons, and signs.
        {{"33:18", "+44:24"}, {333, 10}, {444, 10}},
        {{"-33:18:36", "\xE2\x88\x92" "44:24"}, {-(33 * 3600 + 18 * 60 + 36), 3600}, {-444, 10}},
        {{"52:30N", "13E"}, {105, 2}, {13, 1}},
        // Longitude first where the letters say so.
        {{"E44.4", "N33.3"}, {333, 10}, {444, 10}},
        {{"44.4E", "33.3"}, {333, 10}, {444, 10}},
        {{"44.4", "33.3N"}, {333, 10}, {444, 10}},
        // One word, a comma between, or pasted with a trailing comma.
        {{"52.5208,13.375"}, {525208, 10000}, {13375, 1000}},
        {{"52.5208,", "13.375"}, {525208, 10000}, {13375, 1000}},
        {{"52.5208", ",13.375"}, {525208, 10000}, {13375, 1000}},
        {{"52.5208", ",", "13.375"}, {525208, 10000}, {13375, 1000}},
        {{"52.5208 13.375"}, {525208, 10000}, {13375, 1000}},
        {{"52d31'N,13d22'E"}, {3151, 60}, {802, 60}},
        // ADIF's Location, of four words or two, and beside a decimal.
        {{"N052", "31.250", "E013", "22.500"}, {315125, 6000}, {8025, 600}},
        {{"N052 31.250", "E013 22.500"}, {315125, 6000}, {8025, 600}},
        {{"s052", "31.250", "w013", "22.500"}, {-315125, 6000}, {-8025, 600}},
        {{"E013", "22.500", "N052", "31.250"}, {315125, 6000}, {8025, 600}},
        {{"N052", "31.250", "13.4"}, {315125, 6000}, {134, 10}},
        {{"13.4", "N052", "31.250"}, {315125, 6000}, {134, 10}},
        {{"N052 31.250,E013 22.500"}, {315125, 6000}, {8025, 600}},
        {{"S000", "00.000", "W000", "00.000"}, {0, 1}, {0, 1}},
        // As phones and map sites show them: a blank before the letter, or
        // between the parts, in several words or one.
        {{"52\xC2\xB0" "31\xE2\x80\xB2" "12\xE2\x80\xB3", "N", "13\xC2\xB0" "22\xE2\x80\xB2" "30\xE2\x80\xB3", "E"},
         {52 * 3600 + 31 * 60 + 12, 3600}, {13 * 3600 + 22 * 60 + 30, 3600}},
        {{"52\xC2\xB0" "31\xE2\x80\xB2" "12\xE2\x80\xB3 N 13\xC2\xB0" "22\xE2\x80\xB2" "30\xE2\x80\xB3 W"},
         {52 * 3600 + 31 * 60 + 12, 3600}, {-(13 * 3600 + 22 * 60 + 30), 3600}},
        {{"52.52000\xC2\xB0", "N,", "13.37500\xC2\xB0", "E"}, {5252, 100}, {13375, 1000}},
        {{"52.52000\xC2\xB0 S, 13.37500\xC2\xB0 E"}, {-5252, 100}, {13375, 1000}},
        {{"N", "52\xC2\xB0", "31.200'", "E", "13\xC2\xB0", "22.500'"}, {31512, 600}, {8025, 600}},
        {{"N 52\xC2\xB0 31.200' W 13\xC2\xB0 22.500'"}, {31512, 600}, {-8025, 600}},
        {{"52\xC2\xB0", "31'", "12\"", "N", "13\xC2\xB0", "22'", "30\"", "E"},
         {52 * 3600 + 31 * 60 + 12, 3600}, {13 * 3600 + 22 * 60 + 30, 3600}},
        {{"E 13\xC2\xB0 22.5'", "N 52\xC2\xB0 31.2'"}, {31512, 600}, {8025, 600}},
        {{"13.375 E", "52.52 N"}, {5252, 100}, {13375, 1000}},
        {{"52:31:12 N", "13:22:30 E"}, {52 * 3600 + 31 * 60 + 12, 3600}, {48150, 3600}},
        {{"52\xC2\xB0 31, 13"}, {3151, 60}, {13, 1}},
        {{"N052 31.250", "13 E"}, {315125, 6000}, {13, 1}},
        // The ends of the axes.
        {{"90:00:00", "180d"}, {90, 1}, {180, 1}},
        {{"-90", "W180:00"}, {-90, 1}, {-180, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        Read r;
        ASSERT_TRUE(read(c.words, r));
        ASSERT_EQ(r.fault, PositionFault::none) << static_cast<int>(r.fault);
        char locator[11];
        double lat = 0, lon = 0;
        ASSERT_EQ(geo::encode_exact(r.latitude, r.longitude, 10, locator, lat, lon),
                  geo::Encoded::ok);
        EXPECT_EQ(locator, locator_of(c.latitude, c.longitude));
        EXPECT_EQ(lat, nearest(c.latitude));
        EXPECT_EQ(lon, nearest(c.longitude));
        EXPECT_EQ(geo::exact_value(r.latitude), lat);
    }
}

TEST(Position, FaultsAndWhichAngleTheyAreNamedFor)
{
    struct Case {
        std::vector<std::string> words;
        PositionFault fault;
        int at;
        bool on_latitude;
    };
    const Case cases[] = {
        // Today's refusals keep their axis: the first the latitude.
        {{"91", "x"}, PositionFault::out_of_range, 0, true},
        {{"x", "181"}, PositionFault::unreadable, 0, true},
        {{"0", "181"}, PositionFault::out_of_range, 1, false},
        {{"nan", "0"}, PositionFault::unreadable, 0, true},
        {{"0", "1e2"}, PositionFault::unreadable, 1, false},
        {{"52,5", "13,4"}, PositionFault::unreadable, 0, true},
        {{"90.0000000000000000001", "0"}, PositionFault::out_of_range, 0, true},
        {{"90:00:00.0000001", "0"}, PositionFault::out_of_range, 0, true},
        {{"0", "180d0'0.1\""}, PositionFault::out_of_range, 1, false},
        {{"1000d", "0"}, PositionFault::out_of_range, 0, true},
        {{"99999999999999999999", "0"}, PositionFault::out_of_range, 0, true},
        // Minutes and seconds of 60 or more, whatever their axis.
        {{"52:60", "13"}, PositionFault::sixty, 0, true},
        {{"52d59'60\"", "13"}, PositionFault::sixty, 0, true},
        {{"13", "52:75E"}, PositionFault::sixty, 1, false},
        {{"75'", "13"}, PositionFault::sixty, 0, true},
        {{"N052", "60.000", "E013", "22.500"}, PositionFault::sixty, 0, true},
        {{"13E", "10:99N"}, PositionFault::sixty, 1, true},
        // A sign and a letter.
        {{"-52N", "13"}, PositionFault::contradicting_sign, 0, true},
        {{"52", "-13E"}, PositionFault::contradicting_sign, 1, false},
        {{"N-52", "13"}, PositionFault::contradicting_sign, 0, true},
        {{"-52S", "13"}, PositionFault::doubled_sign, 0, true},
        {{"13", "-52:30W"}, PositionFault::doubled_sign, 1, false},
        // Two of one axis: named for the one that is missing.
        {{"N52", "N13"}, PositionFault::two_latitudes, 1, false},
        {{"52E", "13W"}, PositionFault::two_longitudes, 1, true},
        {{"N052", "31.250", "N013", "22.500"}, PositionFault::two_latitudes, 1, false},
        // Malformed texts.
        {{"52d31.5'15", "13"}, PositionFault::unreadable, 0, true},
        {{"52.5d30", "13"}, PositionFault::unreadable, 0, true},
        {{"52:30'", "13"}, PositionFault::unreadable, 0, true},
        {{"52:30:15:1", "13"}, PositionFault::unreadable, 0, true},
        {{"52'30d", "13"}, PositionFault::unreadable, 0, true},
        {{"52d'", "13"}, PositionFault::unreadable, 0, true},
        {{"N52N", "13"}, PositionFault::unreadable, 0, true},
        {{"52N30", "13"}, PositionFault::unreadable, 0, true},
        {{"52", "13:"}, PositionFault::unreadable, 1, false},
        {{"52", "\xC2"}, PositionFault::unreadable, 1, false},
        {{"52", ""}, PositionFault::unreadable, 1, false},
        {{"N052", "31.25", "E013", "22.500"}, PositionFault::unreadable, 0, true},
        {{"N52", "31.250", "E013", "22.500"}, PositionFault::unreadable, 0, true},
        {{"N091", "00.000", "E013", "22.500"}, PositionFault::out_of_range, 0, true},
        {{"N052", "31.250", "E181", "00.000"}, PositionFault::out_of_range, 1, false},
        // Pieces past the end of the second angle, or of the first before
        // a comma, are named with it.
        {{"52", "31", "13"}, PositionFault::several_angles, 1, false},
        {{"52\xC2\xB0" "31\xE2\x80\xB2" "12\xE2\x80\xB3 N 13\xC2\xB0" "22\xE2\x80\xB2" "30\xE2\x80\xB3 Q"},
         PositionFault::several_angles, 1, false},
        {{"N052", "31.250", "E013", "22.500", "x"}, PositionFault::several_angles, 1, false},
        {{"52", "30,", "13"}, PositionFault::several_angles, 0, true},
        {{"a", "b", "c", "d"}, PositionFault::unreadable, 0, true},
        // A phone's angle with a fault of its own.
        {{"52\xC2\xB0 61' N", "13 E"}, PositionFault::sixty, 0, true},
        {{"52.5 N", "13.4 N"}, PositionFault::two_latitudes, 1, false},
        {{"N 52\xC2\xB0 31.2'", "E 13\xC2\xB0 22.5' x"}, PositionFault::several_angles, 1, false},
        {{"52\xC2\xB0 N", "E"}, PositionFault::unreadable, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        Read r;
        ASSERT_TRUE(read(c.words, r));
        EXPECT_EQ(r.fault, c.fault) << static_cast<int>(r.fault);
        EXPECT_EQ(r.at, c.at);
        EXPECT_EQ(r.on_latitude, c.on_latitude);
    }
}

TEST(Position, TheCountOfWordsOfOnePosition)
{
    // Two words are always one, as they have always been; other counts
    // where they hold two angles or more (those past two then named in the
    // second's error), but never one angle alone.
    const std::vector<std::vector<std::string>> one = {
        {"52.5,13.4"}, {"52.5 13.4"}, {"x", "y"}, {"52.5", "13.4 5"}, {"1,2", "3,4"},
        {"N052", "31.250", "13"}, {"13", "N052", "31.250"}, {"N052", "31.250", "E013", "22.500"},
        {"N052", "31.250,", "E013", "22.500"}, {"52.5", ",", "13.4"}, {"N052 31.250, 13"},
        {"N052", "31.250", "E013"}, {"1", "2", "3"}, {"52 N 13 E"}, {"N052", "31.250"},
        {"52\xC2\xB0", "N"}, {"1", "2", "3", "4", "5", "6", "7", "8"}, {"N052", "31.250", "x"},
    };
    const std::vector<std::vector<std::string>> none = {
        {},
        {"52.5"},
        {"52.5,"},
        {",13.4"},
        {"1,2,3"},
        {"N052 31.250"},  // half a Location, in one word, is a latitude alone
        {"52\xC2\xB0" "31\xE2\x80\xB2" "12\xE2\x80\xB3 N"},
        {"N 52\xC2\xB0 31.200'"},
        {"52.5", "N", ","},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
        {"1 2 3 4 5 6 7 8 9"},
    };
    zarv::AngleWords angles[2];
    for (const auto &words : one) {
        std::vector<std::string_view> views(words.begin(), words.end());
        EXPECT_TRUE(zarv::split_position(views.data(), views.size(), angles))
            << testing::PrintToString(words);
    }
    for (const auto &words : none) {
        std::vector<std::string_view> views(words.begin(), words.end());
        EXPECT_FALSE(zarv::split_position(views.data(), views.size(), angles))
            << testing::PrintToString(words);
    }
    // Two words that split no other way are each an angle, as typed.
    const std::string_view typed[2] = {"52.5 x", "13,4,5"};
    ASSERT_TRUE(zarv::split_position(typed, 2, angles));
    EXPECT_EQ(angles[0].words[0], "52.5 x");
    EXPECT_EQ(angles[1].words[0], "13,4,5");
}

// A random decimal text of degrees, with a sign or a letter or neither,
// and a few digits or many.
std::string random_decimal(std::mt19937_64 &random, bool latitude)
{
    const int limit = latitude ? 90 : 180;
    std::string text;
    switch (random() % 4) {
    case 0:
        text = "-";
        break;
    case 1:
        text = "+";
        break;
    default:
        break;
    }
    const int whole = static_cast<int>(random() % (limit + 1));
    text += std::to_string(whole);
    const int digits = static_cast<int>(random() % 25);
    if (digits > 0 || random() % 2 == 0)
        text += '.';
    // Fractions of edges and centres, exactly or a hair off, and others.
    const char *const tails[] = {"0625", "125", "25", "5", "75", "0015625", "00078125", ""};
    if (whole < limit && random() % 2 == 0)
        text += tails[random() % std::size(tails)];
    for (int i = 0; i < digits; ++i)
        text += static_cast<char>('0' + random() % 10);
    if (text[0] != '-' && text[0] != '+' && random() % 2 == 0)
        text += latitude ? (random() % 2 ? 'N' : 's') : (random() % 2 ? 'E' : 'w');
    return text;
}

TEST(Position, DecimalsReadAsEncodeLocatorReadsThem)
{
    // Every decimal encode_locator takes gives the same locator, the same
    // doubles, the same angle texts and hemispheres.
    std::mt19937_64 random(20261225);
    int taken = 0;
    for (int i = 0; i < 40000; ++i) {
        const std::string lat = random_decimal(random, true), lon = random_decimal(random, false);
        SCOPED_TRACE(lat + " " + lon);
        char want[11], got[11];
        double want_lat = 0, want_lon = 0, got_lat = 0, got_lon = 0;
        const int precision = 2 + 2 * static_cast<int>(random() % 5);
        if (geo::encode_locator(lat, lon, precision, want, want_lat, want_lon) != geo::Encoded::ok)
            continue;
        ++taken;
        Read r;
        const std::vector<std::string> words = {lat, lon};  // which the angles point into
        ASSERT_TRUE(read(words, r));
        ASSERT_EQ(r.fault, PositionFault::none);
        ASSERT_EQ(geo::encode_exact(r.latitude, r.longitude, precision, got, got_lat, got_lon),
                  geo::Encoded::ok);
        EXPECT_STREQ(got, want);
        EXPECT_EQ(std::signbit(got_lat), std::signbit(want_lat));
        EXPECT_EQ(got_lat, want_lat);
        EXPECT_EQ(got_lon, want_lon);
        char a[geo::angle_text_size], b[geo::angle_text_size];
        EXPECT_STREQ(geo::exact_angle_text(a, r.latitude), geo::decimal_angle_text(b, lat));
        EXPECT_STREQ(geo::exact_angle_text(a, r.longitude), geo::decimal_angle_text(b, lon));
        EXPECT_EQ(geo::exact_is_negative(r.latitude), geo::decimal_is_negative(lat));
        EXPECT_EQ(geo::exact_is_negative(r.longitude), geo::decimal_is_negative(lon));
    }
    EXPECT_GT(taken, 20000);
}

TEST(Position, DegreesMinutesAndSecondsOnEdgesAndAHairEitherSide)
{
    // Edges of extended subsquares, 0.625" of latitude and 1.25" of
    // longitude, as whole seconds and decimals; each exactly, and a ten
    // millionth of a second either side, against whole-number arithmetic.
    std::mt19937_64 random(52313);
    for (int i = 0; i < 20000; ++i) {
        const bool south = random() % 2, west = random() % 2;
        const int64_t lat_edge = static_cast<int64_t>(random() % (90 * 5760));  // in 1/5760 degree
        const int64_t lon_edge = static_cast<int64_t>(random() % (180 * 2880));
        const int hair_lat = static_cast<int>(random() % 3) - 1, hair_lon = static_cast<int>(random() % 3) - 1;
        // In units of 1e-7 second: 1/5760 degree is 6250000 of them.
        const auto text = [&](int64_t edge, int64_t per_edge, int hair, bool colons, Rational &r,
                              bool negative) {
            int64_t tenth_micro = edge * per_edge + hair;  // 1e-7 second
            if (tenth_micro < 0)
                tenth_micro = 1;
            r = {(negative ? -1 : 1) * tenth_micro, 3600LL * 10000000};
            const int64_t seconds = tenth_micro / 10000000, fraction = tenth_micro % 10000000;
            char out[64];
            if (colons)
                std::snprintf(out, sizeof out, "%s%lld:%lld:%lld.%07lld", negative ? "-" : "",
                              static_cast<long long>(seconds / 3600),
                              static_cast<long long>(seconds / 60 % 60),
                              static_cast<long long>(seconds % 60), static_cast<long long>(fraction));
            else
                std::snprintf(out, sizeof out, "%lld\xC2\xB0%lld'%lld.%07lld\"",
                              static_cast<long long>(seconds / 3600),
                              static_cast<long long>(seconds / 60 % 60),
                              static_cast<long long>(seconds % 60), static_cast<long long>(fraction));
            return std::string(out);
        };
        Rational lat, lon;
        std::string lat_text = text(lat_edge, 6250000, hair_lat, random() % 2, lat, south);
        std::string lon_text = text(lon_edge, 12500000, hair_lon, random() % 2, lon, west);
        if (lat_text[0] != '-')
            lat_text += south ? "S" : "N";
        if (lon_text[0] != '-')
            lon_text = (west ? "W" : "E") + lon_text;
        SCOPED_TRACE(lat_text + " " + lon_text);
        Read r;
        const std::vector<std::string> words = {lat_text, lon_text};
        ASSERT_TRUE(read(words, r));
        ASSERT_EQ(r.fault, PositionFault::none);
        char locator[11];
        double lat_value = 0, lon_value = 0;
        ASSERT_EQ(geo::encode_exact(r.latitude, r.longitude, 10, locator, lat_value, lon_value),
                  geo::Encoded::ok);
        EXPECT_EQ(locator, locator_of(lat, lon));
        // Whole numbers to 2^53 make each double one division.
        EXPECT_EQ(lat_value, nearest(lat));
        EXPECT_EQ(lon_value, nearest(lon));
    }
}

TEST(Position, NearestDoublesOfLongAndTinyAngles)
{
    // Long fractions, and angles so small that most digits are leading
    // zeros: the value is the double nearest, as from_chars reads the
    // decimal (1/60 and 1/3600 of it are taken by exact steps first).
    geo::ExactAngle a;
    a.per_degree = 1;
    const std::string digits = std::string(320, '0') + "123456789";
    a.fraction = digits;
    const std::string text = "0." + digits;
    double want = 0;
    std::from_chars(text.data(), text.data() + text.size(), want, std::chars_format::fixed);
    EXPECT_GT(want, 0.0);
    EXPECT_EQ(geo::exact_value(a), want);
    a.fraction = std::string_view();
    a.units = 0;
    EXPECT_EQ(geo::exact_value(a), 0.0);
    a.minus = true;
    EXPECT_TRUE(std::signbit(geo::exact_value(a)));
    // 1/3 of a minute, 1/3600 of a degree: no decimal holds either.
    geo::ExactAngle third;
    third.per_degree = 3600;
    third.units = 1;
    EXPECT_EQ(geo::exact_value(third), 1.0 / 3600);
    third.per_degree = 60;
    third.units = 52 * 60 + 20;
    third.fraction = "5";
    EXPECT_EQ(geo::exact_value(third), 6281.0 / 120);
    // A fraction of many digits beyond what any step needs.
    const std::string many = "5" + std::string(100000, '0') + "1";
    third.fraction = many;
    third.units = 0;
    EXPECT_EQ(geo::exact_value(third), 0.5 / 60);
    EXPECT_GT(geo::exact_value(third), 0.0);
}

}  // namespace
