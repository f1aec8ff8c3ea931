#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include "geo/geo.hpp"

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

// Exact spherical reference: GeographicLib's geodesic with flattening 0.
const GeographicLib::Geodesic &sphere()
{
    static const GeographicLib::Geodesic g(
        geo::earth_circumference_km / (2 * M_PI), 0.0);
    return g;
}

double wrap360(double azimuth)
{
    double a = std::fmod(azimuth, 360.0);
    if (a < 0)
        a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}

// Difference of two directions, in degrees, ignoring whole turns.
double direction_error(double a, double b)
{
    const double d = std::fabs(wrap360(a - b));
    return std::min(d, 360.0 - d);
}

void expect_matches_reference(double lon_a, double lat_a, double lon_b,
                              double lat_b)
{
    double distance, ab, ba;
    geo::great_circle(lon_a, lat_a, lon_b, lat_b, distance, ab, ba);

    double s12, azi1, azi2;
    sphere().Inverse(lat_a, lon_a, lat_b, lon_b, s12, azi1, azi2);
    // azi2 is the heading on arrival at B; the course from B back to A is
    // its reverse.
    const double ref_ab = wrap360(azi1), ref_ba = wrap360(azi2 + 180.0);

    EXPECT_NEAR(distance, s12, 1e-6);  // a millimetre
    EXPECT_GE(ab, 0.0);
    EXPECT_LT(ab, 360.0);
    EXPECT_GE(ba, 0.0);
    EXPECT_LT(ba, 360.0);
    // Courses are ill-conditioned only at the antipode, where any course
    // is true; elsewhere they must agree to a micro-second of arc scale.
    if (s12 < 0.5 * geo::earth_circumference_km - 1.0) {
        EXPECT_LT(direction_error(ab, ref_ab), 1e-8) << ab << " vs " << ref_ab;
        EXPECT_LT(direction_error(ba, ref_ba), 1e-8) << ba << " vs " << ref_ba;
    }
}

struct Pair {
    const char *a;
    const char *b;
};

void decode_pair(const Pair &p, double &lon_a, double &lat_a, double &lon_b,
                 double &lat_b)
{
    ASSERT_EQ(geo::decode_locator(p.a, lon_a, lat_a), 0);
    ASSERT_EQ(geo::decode_locator(p.b, lon_b, lat_b), 0);
}

TEST(GreatCircle, PrintedValuesOfKnownPairs)
{
    struct Case {
        Pair pair;
        const char *ab;
        const char *ba;
        const char *km;
    };
    const Case cases[] = {
        {{"IO91WM", "JO40HC"}, " 100" DEG "57' 3\"", " 287" DEG "44'19\"", "633.9"},
        {{"JJ00AA", "JJ00AB"}, "    " DEG "  '  \"", " 180" DEG "  '  \"", "4.6"},
        {{"JJ00AB", "JJ00AA"}, " 180" DEG "  '  \"", "    " DEG "  '  \"", "4.6"},
        // The course from A first heads poleward: 49 degrees, not 130.
        {{"JP00AA", "NO59AX"}, "  49" DEG " 8'53\"", " 310" DEG "56' 6\"", "4602.1"},
        {{"IO91WM", "IO91XM"}, "  89" DEG "58' 2\"", " 270" DEG " 1'57\"", "5.8"},
        {{"IO91XM", "IO91WM"}, " 270" DEG " 1'57\"", "  89" DEG "58' 2\"", "5.8"},
        {{"JJ00AA", "JJ00BA"}, "  89" DEG "59'59\"", " 270" DEG "  '  \"", "9.3"},
        // Short east-west pairs whose arc-cosine form leaves its domain.
        {{"EI59US", "EI59VS"}, "  90" DEG "  '  \"", " 269" DEG "59'59\"", "9.3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pair.a) + " " + c.pair.b);
        double lon_a, lat_a, lon_b, lat_b;
        decode_pair(c.pair, lon_a, lat_a, lon_b, lat_b);
        double distance, ab, ba;
        geo::great_circle(lon_a, lat_a, lon_b, lat_b, distance, ab, ba);
        EXPECT_EQ(angle(ab), c.ab);
        EXPECT_EQ(angle(ba), c.ba);
        char km[32];
        std::snprintf(km, sizeof km, "%.1f", distance);
        EXPECT_STREQ(km, c.km);
        expect_matches_reference(lon_a, lat_a, lon_b, lat_b);
    }
}

TEST(GreatCircle, AgreesWithReferenceAtTheEdgesOfTheGrid)
{
    const Pair cases[] = {
        {"AR09AX", "RR99XX"},  // near the north pole, across it
        {"AA00AA", "RA90XA"},  // near the south pole, across it
        {"AA00AA", "RR99XX"},  // opposite corners
        {"RJ90XA", "AJ00AA"},  // across the 180th meridian, eastwards
        {"AJ00AA", "RJ90XA"},  // the same, westwards
        {"JJ00AA", "JR09AX"},  // one meridian, northwards
        {"JR09AX", "JJ00AA"},  // one meridian, southwards
        {"AJ00AA", "JJ00AA"},  // along the equator, a quarter turn round
        {"IO91WM", "IO91WN"},  // the shortest step north
        {"IO91WM", "IO91XM"},  // the shortest step east
        {"JJ00AA", "AI09AX"},  // exactly antipodal
        {"JJ00AA", "AI09BX"},  // one subsquare short of the antipode
        {"IO91WM", "RE08IF"},  // London to near its antipode
    };
    for (const Pair &p : cases) {
        SCOPED_TRACE(std::string(p.a) + " " + p.b);
        double lon_a, lat_a, lon_b, lat_b;
        decode_pair(p, lon_a, lat_a, lon_b, lat_b);
        expect_matches_reference(lon_a, lat_a, lon_b, lat_b);
    }
}

TEST(GreatCircle, AntipodesGiveHalfTheCircumferenceAndDefinedCourses)
{
    double lon_a, lat_a, lon_b, lat_b;
    decode_pair({"JJ00AA", "AI09AX"}, lon_a, lat_a, lon_b, lat_b);
    double distance, ab, ba;
    geo::great_circle(lon_a, lat_a, lon_b, lat_b, distance, ab, ba);
    EXPECT_NEAR(distance, 20004.5, 1e-9);
    EXPECT_TRUE(std::isfinite(ab) && ab >= 0 && ab < 360) << ab;
    EXPECT_TRUE(std::isfinite(ba) && ba >= 0 && ba < 360) << ba;
}

TEST(GreatCircle, RandomPairsAgreeWithReference)
{
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    std::uniform_real_distribution<double> sin_lat(-1.0, 1.0);
    for (int i = 0; i < 5000; ++i) {
        // Uniform over the sphere's surface.
        const double lon_a = lon(rng), lat_a = std::asin(sin_lat(rng)) * 180 / M_PI;
        const double lon_b = lon(rng), lat_b = std::asin(sin_lat(rng)) * 180 / M_PI;
        SCOPED_TRACE(testing::Message() << lon_a << " " << lat_a << " -> "
                                        << lon_b << " " << lat_b);
        expect_matches_reference(lon_a, lat_a, lon_b, lat_b);
        if (HasFailure())
            return;
    }
}

TEST(GreatCircle, RandomLocatorPairsPrintAsTheReferenceDoes)
{
    std::mt19937 rng(4437);
    std::uniform_int_distribution<int> field(0, 17), digit(0, 9), sub(0, 23);
    auto locator = [&](char (&t)[7]) {
        t[0] = char('A' + field(rng));
        t[1] = char('A' + field(rng));
        t[2] = char('0' + digit(rng));
        t[3] = char('0' + digit(rng));
        t[4] = char('A' + sub(rng));
        t[5] = char('A' + sub(rng));
        t[6] = '\0';
    };
    for (int i = 0; i < 3000; ++i) {
        char a[7], b[7];
        locator(a);
        locator(b);
        double lon_a, lat_a, lon_b, lat_b;
        decode_pair({a, b}, lon_a, lat_a, lon_b, lat_b);
        double distance, ab, ba;
        geo::great_circle(lon_a, lat_a, lon_b, lat_b, distance, ab, ba);
        double s12, azi1, azi2;
        sphere().Inverse(lat_a, lon_a, lat_b, lon_b, s12, azi1, azi2);
        if (s12 > 0.5 * geo::earth_circumference_km - 1.0)
            continue;  // near the antipode any course is true
        SCOPED_TRACE(std::string(a) + " " + b);
        char km[32], ref_km[32];
        std::snprintf(km, sizeof km, "%9.1f", distance);
        std::snprintf(ref_km, sizeof ref_km, "%9.1f", s12);
        EXPECT_STREQ(km, ref_km);
        EXPECT_EQ(angle(ab), angle(wrap360(azi1)));
        EXPECT_EQ(angle(ba), angle(wrap360(azi2 + 180.0)));
        if (HasFailure())
            return;
    }
}

}  // namespace
