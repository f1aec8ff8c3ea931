// The arithmetic against an independent reference: GeographicLib's exact
// geodesics on a sphere of the same circumference.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include "geo/geo.hpp"
#include "tests/geo_helpers.hpp"

namespace {

// Not every C library defines M_PI in standard C++.
constexpr double pi = 3.141592653589793;

// The code page 437 degree sign inside angle texts.
#define DEG "\xF8"

std::string angle(double value)
{
    char out[geo::angle_text_size];
    return geo::angle_text(out, value);
}

// Exact spherical reference: GeographicLib's geodesic with flattening 0.
const GeographicLib::Geodesic &sphere()
{
    static const GeographicLib::Geodesic g(
        geo::earth_circumference_km / (2 * pi), 0.0);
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
    sphere_great_circle(lon_a, lat_a, lon_b, lat_b, distance, ab, ba);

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
        sphere_great_circle(lon_a, lat_a, lon_b, lat_b, distance, ab, ba);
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
    sphere_great_circle(lon_a, lat_a, lon_b, lat_b, distance, ab, ba);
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
        const double lon_a = lon(rng), lat_a = std::asin(sin_lat(rng)) * 180 / pi;
        const double lon_b = lon(rng), lat_b = std::asin(sin_lat(rng)) * 180 / pi;
        SCOPED_TRACE(testing::Message() << lon_a << " " << lat_a << " -> "
                                        << lon_b << " " << lat_b);
        expect_matches_reference(lon_a, lat_a, lon_b, lat_b);
        if (HasFailure())
            return;
    }
}

// On a sphere of another radius, against GeographicLib's geodesic on that
// sphere: the distance, and a long path that walks round to B.
TEST(GreatCircle, SpheresOfAnyRadiusAgreeWithReference)
{
    std::mt19937_64 rng(6371);
    std::uniform_real_distribution<double> lon(-180.0, 180.0), sin_lat(-1.0, 1.0);
    for (double radius : {6371.0, 6371.291, 6365.0, 0.5, 100000.0}) {
        const GeographicLib::Geodesic reference(radius, 0.0);
        for (int i = 0; i < 500; ++i) {
            const double lon_a = lon(rng), lat_a = std::asin(sin_lat(rng)) * 180 / pi;
            const double lon_b = lon(rng), lat_b = std::asin(sin_lat(rng)) * 180 / pi;
            SCOPED_TRACE(testing::Message() << radius << ": " << lon_a << " " << lat_a
                                            << " -> " << lon_b << " " << lat_b);
            double km, ab, ba, long_km, long_ab, long_ba;
            geo::great_circle(geo::site(lon_a, lat_a), geo::site(lon_b, lat_b), radius, km, ab,
                              ba);
            geo::long_path(km, geo::circumference(radius), ab, ba, long_km, long_ab, long_ba);
            double s12, azi1, azi2;
            reference.Inverse(lat_a, lon_a, lat_b, lon_b, s12, azi1, azi2);
            EXPECT_NEAR(km, s12, 1e-12 * radius);
            // Any course is true at the antipode, and ill-conditioned near it.
            if (s12 < pi * radius * (1 - 1e-6)) {
                EXPECT_LT(direction_error(ab, wrap360(azi1)), 1e-8);
            }
            double lat, lon_end;
            reference.Direct(lat_a, lon_a, long_ab, long_km, lat, lon_end);
            EXPECT_NEAR(lat, lat_b, 1e-9);
            EXPECT_LT(direction_error(lon_end, lon_b), 1e-9);
            if (HasFailure())
                return;
        }
    }
}

// WGS84: the short path is GeographicLib's inverse; the long path, walked
// from A along its course for its length by GeographicLib's Direct, lands
// on B within a millimetre, goes once round the other way and arrives on
// the course it gives at B. And what is left of the miss would not move
// its course at A by 1e-9 degrees: the miss across the path over the
// reduced length there, as a step of Newton's method would turn it. (A
// miss of a tenth of a millimetre, where the reduced length is 100 km,
// leaves the course 6e-8 degrees out.)
void expect_wgs84_paths(double lon_a, double lat_a, double lon_b, double lat_b)
{
    const GeographicLib::Geodesic &wgs84 = GeographicLib::Geodesic::WGS84();
    double km = -1, ab = -1, ba = -1, long_km = -1, long_ab = -1, long_ba = -1;
    const bool long_path =
        geo::wgs84_paths(lon_a, lat_a, lon_b, lat_b, km, ab, ba, long_km, long_ab, long_ba);
    double s12, azi1, azi2;
    wgs84.Inverse(lat_a, lon_a, lat_b, lon_b, s12, azi1, azi2);
    EXPECT_NEAR(km * 1000, s12, 1e-9 * s12 + 1e-9);
    EXPECT_LT(direction_error(ab, wrap360(azi1)), 1e-9);
    EXPECT_LT(direction_error(ba, wrap360(azi2 + 180)), 1e-9);
    for (double c : {ab, ba}) {
        EXPECT_GE(c, 0.0);
        EXPECT_LT(c, 360.0);
    }

    if (!long_path) {
        // No answer only near the antipode, where many geodesics tie, and
        // nothing set.
        EXPECT_GT(km, 19000.0);
        EXPECT_EQ(long_km, -1);
        return;
    }
    double lat, lon, azi, m12;
    wgs84.Direct(lat_a, lon_a, long_ab, long_km * 1000, lat, lon, azi, m12);
    double miss, towards_b, unused;
    wgs84.Inverse(lat, lon, lat_b, lon_b, miss, towards_b, unused);
    EXPECT_LT(miss, 1e-3);
    const double across = miss * std::sin((towards_b - azi) * pi / 180);
    EXPECT_LT(std::fabs(across / m12) * 180 / pi, 1e-9) << "reduced length " << m12;
    EXPECT_LT(direction_error(long_ba, wrap360(azi + 180)), 1e-9);
    // Once round the other way: longer than the short path, shorter than
    // the equator.
    EXPECT_GT(long_km, km);
    EXPECT_LT(long_km, 40075.017);
    for (double c : {long_ab, long_ba}) {
        EXPECT_GE(c, 0.0);
        EXPECT_LT(c, 360.0);
    }
}

TEST(Wgs84, ShortAndLongPathsOfKnownPairs)
{
    struct Case {
        double lon_a, lat_a, lon_b, lat_b;
    };
    const Case cases[] = {
        {-0.125, 51.520833333333336, 8.625, 50.104166666666664},   // IO91WM JO40HC
        {0.0416, 0.0208, 0.125, 0.0208},                           // neighbours on the equator
        {10, 0, 100, 0},                                            // along the equator
        {10, 0, 170, 0},                                            // far along the equator
        {0, 89.9, 180, 89.9},                                       // over the pole
        {0, -89.979, 90, -89.979},                                  // round the south pole
        {179.9, 10, -179.9, -10},                                   // across the antimeridian
        {5, 20, 5, 60},                                             // on one meridian
        {5, 20, 5, -70},
        {0, 0, 0, 90},                                              // to the pole
        {-0.125, 51.52, 179.0, -50.0},                              // far, not antipodal
        {-70, -30, 100, 25},
        {10, 0, -168, 1},                                           // 250 km from the antipode
        {-125.544624379, 0, -49.1004280676, 0},                     // both on the equator
        {-33.8862893239, 20.3292787294, -32.8157208083, 20.3569414272},  // 112 km: a long search
        {-95.4409296717, -86.198342325, -100.035226605, -89.9996092638},  // 40 m from a pole
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lon_a << " " << c.lat_a << " -> " << c.lon_b << " "
                                        << c.lat_b);
        expect_wgs84_paths(c.lon_a, c.lat_a, c.lon_b, c.lat_b);
    }
}

TEST(Wgs84, RandomPairsWalkTheLongPathToB)
{
    std::mt19937_64 rng(84);
    std::uniform_real_distribution<double> lon(-180.0, 180.0), sin_lat(-1.0, 1.0);
    int answered = 0;
    for (int i = 0; i < 3000; ++i) {
        const double lon_a = lon(rng), lat_a = std::asin(sin_lat(rng)) * 180 / pi;
        const double lon_b = lon(rng), lat_b = std::asin(sin_lat(rng)) * 180 / pi;
        SCOPED_TRACE(testing::Message() << lon_a << " " << lat_a << " -> " << lon_b << " "
                                        << lat_b);
        expect_wgs84_paths(lon_a, lat_a, lon_b, lat_b);
        double km, ab, ba, k, x, y;
        answered += geo::wgs84_paths(lon_a, lat_a, lon_b, lat_b, km, ab, ba, k, x, y) ? 1 : 0;
        if (HasFailure())
            return;
    }
    // Only pairs near the antipode go unanswered.
    EXPECT_GT(answered, 2950);
}

TEST(Wgs84, NoLongPathWhereGeodesicsTie)
{
    struct Case {
        double lon_a, lat_a, lon_b, lat_b;
    };
    // The same point, and exact antipodes: on the equator, at the poles
    // and between; and points a metre and 50 km from an antipode.
    const Case cases[] = {
        {10, 20, 10, 20},    {10, 0, -170, 0},       {0, 90, 0, -90},
        {-0.125, 51.52, 179.875, -51.52},            {45, 45, -135, -45},
        {10, 0, -170.00001, 0}, {10, 0, -169.55, 0}, {10, 30, -170, -29.6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lon_a << " " << c.lat_a << " -> " << c.lon_b << " "
                                        << c.lat_b);
        double km = -1, x = -1, y = -1, k = -1, ab = -1, ba = -1;
        EXPECT_FALSE(
            geo::wgs84_paths(c.lon_a, c.lat_a, c.lon_b, c.lat_b, km, x, y, k, ab, ba));
        EXPECT_EQ(k, -1);
        EXPECT_EQ(ab, -1);
        EXPECT_EQ(ba, -1);
        EXPECT_TRUE(std::isfinite(km) && std::isfinite(x) && std::isfinite(y));
        EXPECT_GE(km, 0);
    }
}

TEST(LongPath, GoesTheOtherWayRoundToTheSameStation)
{
    // Walking the long-path course for the long-path distance from each
    // station must arrive at the other.
    std::mt19937_64 rng(1807);
    std::uniform_real_distribution<double> lon(-180.0, 180.0), lat(-89.0, 89.0);
    for (int i = 0; i < 2000; ++i) {
        const double lon_a = lon(rng), lat_a = lat(rng), lon_b = lon(rng), lat_b = lat(rng);
        double km, ab, ba, long_km, long_ab, long_ba;
        sphere_great_circle(lon_a, lat_a, lon_b, lat_b, km, ab, ba);
        sphere_long_path(km, ab, ba, long_km, long_ab, long_ba);
        SCOPED_TRACE(testing::Message() << lon_a << " " << lat_a << " -> " << lon_b
                                        << " " << lat_b);
        EXPECT_DOUBLE_EQ(long_km + km, geo::earth_circumference_km);
        EXPECT_GE(long_ab, 0.0);
        EXPECT_LT(long_ab, 360.0);
        EXPECT_GE(long_ba, 0.0);
        EXPECT_LT(long_ba, 360.0);
        double lat2, lon2;
        sphere().Direct(lat_a, lon_a, long_ab, long_km, lat2, lon2);
        EXPECT_NEAR(lat2, lat_b, 1e-8);
        EXPECT_LT(direction_error(lon2, lon_b), 1e-8);
        sphere().Direct(lat_b, lon_b, long_ba, long_km, lat2, lon2);
        EXPECT_NEAR(lat2, lat_a, 1e-8);
        EXPECT_LT(direction_error(lon2, lon_a), 1e-8);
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
        sphere_great_circle(lon_a, lat_a, lon_b, lat_b, distance, ab, ba);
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
