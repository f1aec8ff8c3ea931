// The arithmetic against an independent reference: GeographicLib's exact
// geodesics on a sphere of the same circumference.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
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
        // No answer only near the antipode or near A, where several
        // geodesics go the other way round, and nothing set.
        EXPECT_TRUE(km > 19000.0 || km < 300.0) << km;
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
        {-50.86927083333333, -34.05390625, -51.56197916666667, -33.954600694444444},  // 65 km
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
    // and between; points a metre and 50 km from an antipode, where three
    // go round the other way and the short path is not the one shortest.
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

// An independent search for the geodesics from A to B, over the courses
// at A: each line from A, followed by GeographicLib to where it meets B's
// latitude (on the way north and on the way south, in each round) or B's
// meridian (each time round), misses B by a longitude or a latitude that
// changes sign where a geodesic passes through B; each such course is
// found by bisection and kept where the line lands within a millimetre of
// B. Lines of more than this arc (degrees) are not followed.
constexpr double search_arc = 390;

struct Found {
    double course, length, arc, turn, m12;  // turn: the longitude gone, unrolled
};

struct Search {
    double lat_a, lon_a, lat_b, lon_b;
    double sin_beta_b, cos_beta_b;  // B's parametric latitude
};

struct Point {
    double lat, lon, azi, s, m12;
};

Point point_at(const GeographicLib::GeodesicLine &line, double arc)
{
    Point p;
    double unused;
    const unsigned all = GeographicLib::Geodesic::ALL | GeographicLib::Geodesic::LONG_UNROLL;
    line.GenPosition(true, arc, all, p.lat, p.lon, p.azi, p.s, p.m12, unused, unused, unused);
    return p;
}

GeographicLib::GeodesicLine line_from(const Search &q, double course)
{
    return GeographicLib::Geodesic::WGS84().Line(q.lat_a, q.lon_a, course,
                                                 GeographicLib::Geodesic::ALL);
}

// The arc at which the line meets B's latitude: sin beta = cos alpha0
// sin sigma, sigma from the node where it goes north over the equator.
bool to_latitude(const Search &q, double course, int side, int round, double &miss, double &arc)
{
    const GeographicLib::GeodesicLine line = line_from(q, course);
    double sin0, cos0;
    line.EquatorialAzimuth(sin0, cos0);
    const double room = (q.cos_beta_b - std::fabs(sin0)) * (q.cos_beta_b + std::fabs(sin0));
    if (!(room >= 0))
        return false;
    arc = std::atan2(q.sin_beta_b, side * std::sqrt(room)) * 180 / pi - line.EquatorialArc() +
          360.0 * round;
    if (!(arc > 0 && arc < search_arc))
        return false;
    miss = std::remainder(point_at(line, arc).lon - q.lon_b, 360.0);
    return true;
}

// The arc at which the line's longitude has gone `turn` degrees (with the
// sign it goes), by bisection: it goes one way only.
bool to_meridian(const Search &q, double course, double turn, double &miss, double &arc)
{
    if (!(std::sin(course * pi / 180) * turn > 0))
        return false;
    const GeographicLib::GeodesicLine line = line_from(q, course);
    const double sign = turn > 0 ? 1 : -1;
    const auto gone = [&](double a) { return sign * (point_at(line, a).lon - q.lon_a); };
    double low = 0, high = search_arc;
    if (!(gone(high) > std::fabs(turn)))
        return false;
    for (int i = 0; i < 64; ++i) {
        const double mid = (low + high) / 2;
        (gone(mid) < std::fabs(turn) ? low : high) = mid;
    }
    arc = (low + high) / 2;
    miss = point_at(line, arc).lat - q.lat_b;
    return true;
}

// The courses, of `courses` round the compass, at which `miss` changes
// sign by a little (not by its jump across the meridian of 180), each
// found by bisection and kept where its line lands on B.
template <class Miss>
void zeros(const Search &q, int courses, Miss miss, std::vector<Found> &found)
{
    double was_course = 0, was_miss = 0, was_arc = 0;
    bool was = false;
    for (int i = 0; i <= courses; ++i) {
        const double course = (i + 0.2345) * 360.0 / courses;
        double m, arc;
        const bool is = miss(course, m, arc);
        if (is && was && (m < 0) != (was_miss < 0) && std::fabs(m - was_miss) < 90 &&
            std::fabs(arc - was_arc) < 30) {
            double low = was_course, high = course, low_miss = was_miss;
            bool good = true;
            for (int k = 0; k < 60 && good; ++k) {
                const double mid = (low + high) / 2;
                double mm, aa;
                good = miss(mid, mm, aa);
                ((mm < 0) == (low_miss < 0) ? low : high) = mid;
            }
            const double at = (low + high) / 2;
            double mm, aa;
            if (good && miss(at, mm, aa)) {
                const Point p = point_at(line_from(q, at), aa);
                double off;
                GeographicLib::Geodesic::WGS84().Inverse(p.lat, p.lon, q.lat_b, q.lon_b, off);
                const bool seen = std::any_of(found.begin(), found.end(), [&](const Found &g) {
                    return std::fabs(std::remainder(g.course - at, 360.0)) < 1e-6 &&
                           std::fabs(g.arc - aa) < 1e-4;
                });
                if (off < 1e-3 && !seen)
                    found.push_back({at, p.s, aa, p.lon - q.lon_a, p.m12});
            }
        }
        was_course = course;
        was_miss = m;
        was_arc = arc;
        was = is;
    }
}

std::vector<Found> geodesics_between(double lon_a, double lat_a, double lon_b, double lat_b)
{
    const double f = GeographicLib::Geodesic::WGS84().Flattening();
    const double phi = lat_b * pi / 180, beta = std::atan2((1 - f) * std::sin(phi), std::cos(phi));
    const Search q = {lat_a, lon_a, lat_b, lon_b, std::sin(beta), std::cos(beta)};
    const int courses = 720;
    std::vector<Found> found;
    for (const int side : {1, -1})
        for (int round = -2; round <= 2; ++round)
            zeros(q, courses, [&](double c, double &m, double &a) {
                return to_latitude(q, c, side, round, m, a);
            }, found);
    const double east = std::fmod(std::fmod(lon_b - lon_a, 360.0) + 360.0, 360.0);
    for (const double turn : {east, east + 360, east - 360, east - 720})
        if (turn != 0)
            zeros(q, courses, [&](double c, double &m, double &a) {
                return to_meridian(q, c, turn, m, a);
            }, found);
    return found;
}

// The geodesics that go the other way round: from A to B, other than the
// short path, less than once round in longitude, into `ways`. Gives false
// where the search did not find the short path among them.
bool other_way_round(double lon_a, double lat_a, double lon_b, double lat_b,
                     std::vector<Found> &ways)
{
    double s12, azi1, azi2;
    GeographicLib::Geodesic::WGS84().Inverse(lat_a, lon_a, lat_b, lon_b, s12, azi1, azi2);
    bool short_seen = false;
    ways.clear();
    for (const Found &g : geodesics_between(lon_a, lat_a, lon_b, lat_b)) {
        if (!short_seen && std::fabs(g.length - s12) < 1e-3 &&
            direction_error(g.course, azi1) < 1e-6) {
            short_seen = true;
            continue;
        }
        if (std::fabs(g.turn) < 360)
            ways.push_back(g);
    }
    return short_seen;
}

// The long path, where wgs84_paths gives one, against the search: the
// shortest of the geodesics that go the other way round, one outside the
// astroids and three inside the one about A (of two that tie within a
// tenth of a millimetre, mirror images about the equator, the one that
// leaves northwards), walked from A by GeographicLib's Direct to within a millimetre of
// B and arriving on the course given at B; its course at A is the
// search's to within what a millimetre across the path turns it (the
// reduced length is no more than centimetres beside a pole). Where
// wgs84_paths gives none, B is near the antipode and three go the other
// way round.
void expect_as_searched(double lon_a, double lat_a, double lon_b, double lat_b)
{
    std::vector<Found> ways;
    ASSERT_TRUE(other_way_round(lon_a, lat_a, lon_b, lat_b, ways))
        << "the search missed the short path";
    const size_t count = ways.size();
    // Outside the astroids one, inside three (the short path the fourth).
    EXPECT_TRUE(count == 1 || count == 3) << count;
    double km, ab, ba, long_km = -1, long_ab = -1, long_ba = -1;
    const bool given =
        geo::wgs84_paths(lon_a, lat_a, lon_b, lat_b, km, ab, ba, long_km, long_ab, long_ba);
    const bool near_antipode = km > 10000;
    ASSERT_EQ(given, count == 1 || !near_antipode) << count << " go the other way round";
    if (!given)
        return;
    Found one = ways[0];
    for (const Found &g : ways)
        if (g.length < one.length - 1e-4 ||
            (std::fabs(g.length - one.length) <= 1e-4 &&
             std::cos(g.course * pi / 180) > std::cos(one.course * pi / 180)))
            one = g;
    const GeographicLib::Geodesic &wgs84 = GeographicLib::Geodesic::WGS84();
    double lat, lon, azi, m12, miss;
    wgs84.Direct(lat_a, lon_a, long_ab, long_km * 1000, lat, lon, azi, m12);
    wgs84.Inverse(lat, lon, lat_b, lon_b, miss);
    EXPECT_LT(miss, 1e-3);
    EXPECT_LT(direction_error(long_ba, wrap360(azi + 180)), 1e-6);
    const double turned = std::max(1e-7, 1e-3 / std::fabs(one.m12) * 180 / pi);
    EXPECT_LT(direction_error(long_ab, one.course), turned);
    EXPECT_NEAR(long_km * 1000, one.length, 1e-3);
    // None other that goes the other way round is shorter.
    for (const Found &g : ways)
        EXPECT_GE(g.length, long_km * 1000 - 1e-3) << g.course;
}

// B at many distances from A and from its antipode, at every latitude: in
// sizes of the astroid there (f pi a cos^2 of A's parametric latitude
// about the antipode, twice that about A), inside it, about its edge and
// outside, in any direction, and a few hundred kilometres away.
TEST(Wgs84, LongPathWhereExactlyOneGoesTheOtherWayRound)
{
    const GeographicLib::Geodesic &wgs84 = GeographicLib::Geodesic::WGS84();
    const double a = wgs84.EquatorialRadius(), f = wgs84.Flattening();
    std::mt19937_64 rng(2011);
    std::uniform_real_distribution<double> lon(-180, 180), course(0, 360);
    int answered = 0, refused = 0;
    for (const double lat_a : {-89.0, -75.0, -60.0, -45.0, -30.0, -15.0, -5.0, 0.2, 5.0, 15.0,
                               30.0, 45.0, 60.0, 75.0, 89.0}) {
        const double beta = std::atan((1 - f) * std::tan(lat_a * pi / 180));
        const double size = f * pi * a * std::cos(beta) * std::cos(beta);
        for (const bool antipode : {true, false})
            for (const double sizes : {0.1, 0.4, 0.7, 0.9, 1.1, 1.3, 2.0, 4.0, 0.0}) {
                const double lon_a = lon(rng);
                const double lat_c = antipode ? -lat_a : lat_a;
                const double lon_c = antipode ? lon_a + 180 : lon_a;
                const double d = sizes > 0 ? sizes * size * (antipode ? 1 : 2) : 300e3;
                double lat_b, lon_b;
                wgs84.Direct(lat_c, lon_c, course(rng), d, lat_b, lon_b);
                SCOPED_TRACE(testing::Message() << lon_a << " " << lat_a << " -> " << lon_b
                                                << " " << lat_b);
                expect_as_searched(lon_a, lat_a, lon_b, lat_b);
                double km, ab, ba, k, x, y;
                (geo::wgs84_paths(lon_a, lat_a, lon_b, lat_b, km, ab, ba, k, x, y) ? answered
                                                                                    : refused)++;
                if (HasFailure())
                    return;
            }
    }
    // Both happen, and most pairs so placed have a long path.
    EXPECT_GT(refused, 30);
    EXPECT_GT(answered, 150);
}

// Pairs of locators that had no long path where one goes the other way
// round: 107.6 km from the antipode, 64.9 km apart, and 0.31 m apart
// beside a pole; each as the search finds it.
TEST(Wgs84, LongPathOfKnownPairsNearTheAntipodeAndNearA)
{
    struct Case {
        const char *a, *b;
        double course, km;  // 0: not compared
    };
    const Case cases[] = {
        {"JI41RO78KT", "AJ48HU56HB", 251.134918, 20139.084825},
        {"GF45NW57QB", "GF46FB20NV", 142.950225, 39977.298712},
        {"OA40JA00AA", "OA50HA20FA", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        geo::Area a, b;
        ASSERT_TRUE(geo::decode_area(c.a, a));
        ASSERT_TRUE(geo::decode_area(c.b, b));
        double km, ab, ba, long_km = -1, long_ab = -1, long_ba = -1;
        ASSERT_TRUE(geo::wgs84_paths(a.longitude, a.latitude, b.longitude, b.latitude, km, ab, ba,
                                     long_km, long_ab, long_ba));
        if (c.km > 0) {
            EXPECT_NEAR(long_ab, c.course, 1e-6);
            EXPECT_NEAR(long_km, c.km, 1e-6);
        }
        expect_as_searched(a.longitude, a.latitude, b.longitude, b.latitude);
    }
}

// B near A, where three geodesics go the other way round: the long path
// is the shortest of them. With B on A's parallel at the equator two of
// them are mirror images, the shortest, and the one that leaves A
// northwards is taken, its image as long and through B as well; with B
// on A's meridian the shortest runs along it, over both poles.
// Neighbouring subsquares and squares of a VHF log, on the equator,
// beside it and far from it, each as the search finds it.
TEST(Wgs84, LongPathNearAIsTheShortestOfThree)
{
    struct Case {
        double lon_a, lat_a, lon_b, lat_b;
        int mirror;  // 0: none; 1: about the equator; 2: B on A's meridian
    };
    const Case cases[] = {
        {10, 0, 10.5, 0, 1},      {10, 0, 9.2, 0, 1},        {-60, 0, -60.0001, 0, 1},
        {10, 30, 10, 30.3, 2},    {10, 0, 10, 0.9, 2},       {-100, -45, -100, -45.2, 2},
        {10, 0, 10.5, 0.01, 0},
        {-40.854166666666664, 2.7916666666666665, -40.8125, 3.2916666666666665, 0},
        {-139.70833333333334, -25.770833333333332, -139.70833333333334, -25.354166666666668, 2},
        {0.0416, 0.0208, 0.125, 0.0208, 0},
    };
    const GeographicLib::Geodesic &wgs84 = GeographicLib::Geodesic::WGS84();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lon_a << " " << c.lat_a << " -> " << c.lon_b << " "
                                        << c.lat_b);
        // The search tells the ways round by the longitude they go, which
        // on A's meridian is a whole round for all but the short path, and
        // a tie beside the equator may hide one of the pair from it: those
        // are walked to B, and held to the rule below.
        const bool searched = c.mirror != 2 && c.lat_a != 0.0208;
        if (searched) {
            std::vector<Found> ways;
            ASSERT_TRUE(other_way_round(c.lon_a, c.lat_a, c.lon_b, c.lat_b, ways));
            EXPECT_EQ(ways.size(), 3u);
            expect_as_searched(c.lon_a, c.lat_a, c.lon_b, c.lat_b);
        } else {
            expect_wgs84_paths(c.lon_a, c.lat_a, c.lon_b, c.lat_b);
        }
        double km, ab, ba, long_km = -1, long_ab = -1, long_ba = -1;
        ASSERT_TRUE(geo::wgs84_paths(c.lon_a, c.lat_a, c.lon_b, c.lat_b, km, ab, ba, long_km,
                                     long_ab, long_ba));
        if (c.mirror == 2) {
            // Along the meridian, away from B.
            EXPECT_LT(direction_error(long_ab, wrap360(ab + 180)), 1e-9) << long_ab;
            EXPECT_NEAR(long_ba, ab, 1e-9);
        } else if (c.mirror == 1) {
            // The image: as long and through B; the one given northwards.
            const double image = wrap360(180 - long_ab);
            double lat, lon, miss;
            wgs84.Direct(c.lat_a, c.lon_a, image, long_km * 1000, lat, lon);
            wgs84.Inverse(lat, lon, c.lat_b, c.lon_b, miss);
            EXPECT_LT(miss, 1e-3);
            EXPECT_GT(std::cos(long_ab * pi / 180), 0.1) << long_ab;
        }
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
