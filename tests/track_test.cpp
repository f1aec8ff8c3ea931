// Paths as lines on a map: along the path, a point at least every step,
// cut at the meridian of 180 degrees and at the poles.
#include <cmath>
#include <iomanip>
#include <random>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <gtest/gtest.h>

#include "geo/geo.hpp"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180.0;

struct Vec {
    double x, y, z;
};

Vec unit(const geo::MapPoint &p)
{
    const double f = p.latitude * degree, l = p.longitude * degree;
    return {std::cos(f) * std::cos(l), std::cos(f) * std::sin(l), std::sin(f)};
}

Vec cross(const Vec &a, const Vec &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const Vec &a, const Vec &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The central angle between two points (radians).
double apart(const geo::MapPoint &a, const geo::MapPoint &b)
{
    const Vec u = unit(a), v = unit(b), c = cross(u, v);
    return std::atan2(std::sqrt(dot(c, c)), dot(u, v));
}

std::vector<std::vector<geo::MapPoint>> parts_of(const geo::MapLine &line)
{
    std::vector<std::vector<geo::MapPoint>> parts;
    size_t begin = 0;
    for (size_t end : line.part_ends) {
        parts.emplace_back(line.points.begin() + static_cast<long>(begin),
                           line.points.begin() + static_cast<long>(end));
        begin = end;
    }
    EXPECT_EQ(begin, line.points.size()) << "every point is in a part";
    return parts;
}

// What holds of every line: parts of two points or more, longitudes and
// latitudes in range, no step of a part across the meridian of 180, and
// where one part ends and the next begins, one place: the same latitude at
// 180 and -180, or one pole.
void expect_drawable(const geo::MapLine &line)
{
    const auto parts = parts_of(line);
    ASSERT_FALSE(parts.empty());
    for (size_t p = 0; p < parts.size(); ++p) {
        const auto &part = parts[p];
        EXPECT_GE(part.size(), 2u);
        for (size_t i = 0; i < part.size(); ++i) {
            EXPECT_LE(std::fabs(part[i].longitude), 180.0);
            EXPECT_LE(std::fabs(part[i].latitude), 90.0);
            if (i > 0) {
                EXPECT_LE(std::fabs(part[i].longitude - part[i - 1].longitude), 180.0)
                    << "part " << p << " point " << i;
            }
        }
        if (p == 0)
            continue;
        const geo::MapPoint &end = parts[p - 1].back(), &start = part.front();
        const bool at_pole = std::fabs(end.latitude) == 90.0 && end.latitude == start.latitude;
        const bool at_antimeridian = std::fabs(end.longitude) == 180.0 &&
                                     start.longitude == -end.longitude &&
                                     start.latitude == end.latitude;
        EXPECT_TRUE(at_pole || at_antimeridian)
            << "part " << p << " begins at " << start.longitude << "," << start.latitude
            << " after " << end.longitude << "," << end.latitude;
    }
}

// Every point of a line lies on the great circle from `a` at `bearing`,
// each step is at most `step`, and the line's length is `angle`.
void expect_on_great_circle(const geo::MapLine &line, geo::MapPoint a, double bearing,
                            double angle, double step)
{
    const Vec start = unit(a);
    const double l = a.longitude * degree, f = a.latitude * degree, t = bearing * degree;
    const Vec north = {-std::sin(f) * std::cos(l), -std::sin(f) * std::sin(l), std::cos(f)};
    const Vec east = {-std::sin(l), std::cos(l), 0};
    const Vec along = {std::cos(t) * north.x + std::sin(t) * east.x,
                       std::cos(t) * north.y + std::sin(t) * east.y,
                       std::cos(t) * north.z + std::sin(t) * east.z};
    const Vec normal = cross(start, along);
    double length = 0;
    const auto parts = parts_of(line);
    for (const auto &part : parts)
        for (size_t i = 0; i < part.size(); ++i) {
            EXPECT_NEAR(dot(unit(part[i]), normal), 0, 1e-12)
                << part[i].longitude << "," << part[i].latitude;
            if (i > 0) {
                const double s = apart(part[i - 1], part[i]);
                EXPECT_LE(s, step * (1 + 1e-9));
                length += s;
            }
        }
    EXPECT_NEAR(length, angle, 1e-9);
}

TEST(MapLine, GreatCircleCutAtTheAntimeridian)
{
    // From the west of Europe the long way round to Frankfurt, and over
    // the Pacific from Japan to Hawaii.
    struct Case {
        geo::MapPoint a, b;
        int parts;
    };
    const Case cases[] = {
        {{-0.125, 51.520833333333336}, {8.625, 50.104166666666664}, 1},
        {{139.75, 35.6875}, {-157.875, 21.3125}, 2},
        {{-157.875, 21.3125}, {139.75, 35.6875}, 2},
        {{179.5, -10.5}, {-179.5, 10.5}, 2},
    };
    for (const Case &c : cases) {
        double km, ab, ba;
        const geo::Site a = geo::site(c.a.longitude, c.a.latitude),
                        b = geo::site(c.b.longitude, c.b.latitude);
        geo::great_circle(a, b, 1.0, km, ab, ba);
        const double step = 100 / 6371.0;
        const geo::MapLine line = geo::great_circle_line(a, ab, km, c.b, step);
        expect_drawable(line);
        expect_on_great_circle(line, c.a, ab, km, step);
        EXPECT_EQ(static_cast<int>(line.part_ends.size()), c.parts);
        EXPECT_EQ(line.points.front().longitude, c.a.longitude);
        EXPECT_EQ(line.points.front().latitude, c.a.latitude);
        EXPECT_EQ(line.points.back().longitude, c.b.longitude);
        EXPECT_EQ(line.points.back().latitude, c.b.latitude);
    }
}

TEST(MapLine, OverThePolesAlongMeridians)
{
    // Opposite meridians: the short path goes over the north pole; the long
    // path over the south. One meridian: the long path goes over both.
    struct Case {
        geo::MapPoint a, b;
        bool long_way;
        std::vector<double> poles;  // the pole of each cut, in order
    };
    const Case cases[] = {
        {{-170, 55}, {10, 65}, false, {90}},
        {{-170, 55}, {10, 65}, true, {-90}},
        {{9, 50.5}, {9, 40.5}, false, {}},
        {{9, 50.5}, {9, 40.5}, true, {90, -90}},
        {{-1, -70.5}, {179, -80.5}, false, {-90}},
    };
    for (const Case &c : cases) {
        double rad, ab, ba, long_rad, long_ab, long_ba;
        const geo::Site a = geo::site(c.a.longitude, c.a.latitude),
                        b = geo::site(c.b.longitude, c.b.latitude);
        geo::great_circle(a, b, 1.0, rad, ab, ba);
        geo::long_path(rad, 2 * pi, ab, ba, long_rad, long_ab, long_ba);
        const double bearing = c.long_way ? long_ab : ab, angle = c.long_way ? long_rad : rad;
        const geo::MapLine line = geo::great_circle_line(a, bearing, angle, c.b, 0.01);
        expect_drawable(line);
        expect_on_great_circle(line, c.a, bearing, angle, 0.01);
        const auto parts = parts_of(line);
        ASSERT_EQ(parts.size(), c.poles.size() + 1) << c.a.longitude << " " << c.long_way;
        for (size_t p = 1; p < parts.size(); ++p) {
            EXPECT_EQ(parts[p - 1].back().latitude, c.poles[p - 1]);
            // Up one meridian, down the other.
            EXPECT_NEAR(std::fabs(parts[p].front().longitude - parts[p - 1].back().longitude),
                        180, 1e-9);
            for (const auto &point : parts[p - 1])
                EXPECT_NEAR(std::fmod(point.longitude - parts[p - 1].front().longitude + 360, 360),
                            0, 1e-9);
        }
    }
}

TEST(MapLine, FromAndToAPole)
{
    // A longitude given at a pole means nothing: a line from or to a pole
    // runs along its great circle, and meets the pole on its own meridian.
    struct Case {
        geo::MapPoint a, b;
    };
    const Case cases[] = {
        {{90, 90}, {1, 0.5}},
        {{-120, -90}, {8.625, 50.104166666666664}},
        {{8.625, 50.104166666666664}, {45, 90}},
        {{8.625, 50.104166666666664}, {-120, -90}},
    };
    for (const Case &c : cases) {
        double rad, ab, ba;
        const geo::Site a = geo::site(c.a.longitude, c.a.latitude),
                        b = geo::site(c.b.longitude, c.b.latitude);
        geo::great_circle(a, b, 1.0, rad, ab, ba);
        const geo::MapLine line = geo::great_circle_line(a, ab, rad, c.b, 0.01);
        expect_drawable(line);
        expect_on_great_circle(line, c.a, ab, rad, 0.01);
        const auto parts = parts_of(line);
        ASSERT_EQ(parts.size(), 1u);
        const auto &points = parts[0];
        ASSERT_GE(points.size(), 3u);
        if (std::fabs(c.a.latitude) == 90.0) {
            EXPECT_EQ(points[0].latitude, c.a.latitude);
            EXPECT_EQ(points[0].longitude, points[1].longitude);
        }
        if (std::fabs(c.b.latitude) == 90.0) {
            EXPECT_EQ(points.back().latitude, c.b.latitude);
            EXPECT_EQ(points.back().longitude, points[points.size() - 2].longitude);
        }
        // Along one meridian all the way.
        for (const geo::MapPoint &p : points)
            EXPECT_NEAR(p.longitude, points[1].longitude, 1e-9);
    }
}

TEST(MapLine, NearAPoleIsNotOverIt)
{
    // A tenth of a degree from the pole: the line swings through longitudes
    // quickly but is never cut at the pole.
    const geo::MapPoint a = {0, 80}, b = {179.8, 80};
    double rad, ab, ba;
    const geo::Site sa = geo::site(a.longitude, a.latitude);
    geo::great_circle(sa, geo::site(b.longitude, b.latitude), 1.0, rad, ab, ba);
    const geo::MapLine line = geo::great_circle_line(sa, ab, rad, b, 0.001);
    expect_drawable(line);
    for (const geo::MapPoint &p : line.points)
        EXPECT_LT(std::fabs(p.latitude), 90.0);
    EXPECT_EQ(line.part_ends.size(), 1u);
}

// A unit vector from the colatitude, for a point near a pole: its small x
// and y keep every digit, and so does the normal of two such points
// nearly opposite, where the one from unit() is a rounding of it.
Vec near_pole_unit(const geo::MapPoint &p)
{
    const double c = (90 - std::fabs(p.latitude)) * degree, l = p.longitude * degree;
    return {std::sin(c) * std::cos(l), std::sin(c) * std::sin(l),
            std::copysign(std::cos(c), p.latitude)};
}

TEST(MapLine, NearOnePoleToNearTheOtherOnTheGreatCircle)
{
    // Centres of the two rows at each pole, of the fine grids, from
    // columns on one meridian, on opposite ones, and a few columns off
    // either; and positions a few metres from the poles. A course a little
    // off north from near a pole leaves the meridian by kilometres, and a
    // circle that passes a few millimetres from a pole does not go over it.
    std::vector<std::pair<geo::MapPoint, geo::MapPoint>> pairs;
    for (int length : {6, 8, 10}) {
        const long n = geo::grid_cells_per_axis(length);
        for (long column : {0L, 7L, n / 3, n - 1})
            for (long row : {n - 1, n - 2}) {
                const geo::Area a = geo::cell_area(length, column, row);
                for (int other_length : {6, 8, 10}) {
                    // The column of A's meridian, and of its opposite.
                    const long m = geo::grid_cells_per_axis(other_length);
                    const long own = static_cast<long>((a.longitude + 180) / 360 * m);
                    for (long other : {own, own + m / 2})
                        for (long k = -2; k <= 2; ++k)
                            for (long other_row : {0L, 1L}) {
                                const geo::Area b = geo::cell_area(
                                    other_length, (other + k + m) % m, other_row);
                                pairs.push_back(
                                    {{a.longitude, a.latitude}, {b.longitude, b.latitude}});
                            }
                }
            }
    }
    const double lon[] = {-179.99, -123.45678, -0.001, 0, 33.3, 90, 123.00017361111111, 180};
    for (double from : lon)
        for (double to : lon)
            pairs.push_back({{from, 89.99991}, {-to, -89.999977}});
    // Steps of 100 km, and a millimetre, on the earth.
    const double step = 100 / 6371.0, mm = 1e-6 / 6371.0;
    long paths = 0;
    for (int way = 0; way < 2; ++way)
        for (const auto &[near_north, near_south] : pairs) {
            const geo::MapPoint a = way == 0 ? near_north : near_south,
                               b = way == 0 ? near_south : near_north;
            // Ends exactly opposite have no one circle.
            if (a.latitude == -b.latitude && std::fabs(a.longitude - b.longitude) == 180)
                continue;
            const Vec u = near_pole_unit(a), v = near_pole_unit(b), normal = cross(u, v);
            const double size = std::sqrt(dot(normal, normal));
            SCOPED_TRACE(testing::Message() << std::setprecision(17) << a.longitude << ","
                                            << a.latitude << " to " << b.longitude << ","
                                            << b.latitude);
            double angle, ab, ba;
            const geo::Site sa = geo::site(a.longitude, a.latitude);
            geo::great_circle(sa, geo::site(b.longitude, b.latitude), 1.0, angle, ab, ba);
            const geo::MapLine line = geo::great_circle_line(sa, ab, angle, b, step);
            expect_drawable(line);
            double length = 0;
            for (const auto &part : parts_of(line))
                for (size_t i = 1; i < part.size(); ++i) {
                    const double d = apart(part[i - 1], part[i]);
                    EXPECT_LE(d, step * (1 + 1e-9));
                    length += d;
                }
            EXPECT_NEAR(length, angle, 1e-9);
            ASSERT_FALSE(line.points.empty());
            EXPECT_LT(apart(line.points.front(), a), 1e-15);
            EXPECT_LT(apart(line.points.back(), b), 1e-15);
            const bool meridian = a.longitude == b.longitude ||
                                  std::fabs(a.longitude - b.longitude) == 180;
            for (const geo::MapPoint &p : line.points) {
                ASSERT_LT(std::fabs(dot(unit(p), normal)) / size, mm)
                    << p.longitude << "," << p.latitude;
                // One meridian or its opposite all the way, as drawn
                // along it.
                if (meridian) {
                    const double off = std::fmod(std::fabs(p.longitude - a.longitude), 180);
                    ASSERT_EQ(std::min(off, 180 - off), 0) << p.longitude;
                }
            }
            ++paths;
        }
    EXPECT_GT(paths, 2500);
}

TEST(MapLine, SplitsGivenPoints)
{
    // Points on 180 itself are no crossing; a step from 180 to the west of
    // it is; a step through a point at the pole is a cut there.
    struct Case {
        std::vector<geo::MapPoint> points;
        size_t parts;
    };
    const Case cases[] = {
        {{{179, 0}, {180, 0}, {179, 1}}, 1},
        {{{179, 0}, {180, 0}, {-179, 0}}, 2},
        {{{-179, 0}, {-180, 0}, {179, 0}}, 2},
        {{{10, 89.5}, {-170, 89.5}}, 2},
        {{{10, 10}, {10, 10}}, 0},
    };
    for (const Case &c : cases) {
        const geo::MapLine line = geo::split_line(c.points);
        EXPECT_EQ(line.part_ends.size(), c.parts);
        if (c.parts > 0)
            expect_drawable(line);
    }
}

TEST(MapLine, Wgs84GeodesicPointsAreOnIt)
{
    const GeographicLib::Geodesic &wgs84 = GeographicLib::Geodesic::WGS84();
    struct Case {
        geo::MapPoint a, b;
        size_t parts;
    };
    const Case cases[] = {
        {{-0.125, 51.520833333333336}, {151.208, -33.875}, 1},
        {{139.75, 35.6875}, {-122.375, 37.625}, 2},
        {{-170, 55}, {10, 65}, 2},  // along a meridian over the pole
    };
    for (const Case &c : cases) {
        double s12, azi1, azi2;
        wgs84.Inverse(c.a.latitude, c.a.longitude, c.b.latitude, c.b.longitude, s12, azi1, azi2);
        const geo::MapLine line = geo::wgs84_line(c.a.longitude, c.a.latitude, azi1, s12, c.b,
                                                  100000);
        expect_drawable(line);
        EXPECT_EQ(line.part_ends.size(), c.parts);
        // Each point lies on the geodesic: its distances from both ends add
        // up to the whole; and no step is longer than 100 km.
        const auto parts = parts_of(line);
        for (const auto &part : parts)
            for (size_t i = 0; i < part.size(); ++i) {
                double from_a, from_b, step;
                wgs84.Inverse(c.a.latitude, c.a.longitude, part[i].latitude, part[i].longitude,
                              from_a);
                wgs84.Inverse(part[i].latitude, part[i].longitude, c.b.latitude, c.b.longitude,
                              from_b);
                EXPECT_NEAR(from_a + from_b, s12, 1e-3);
                if (i > 0) {
                    wgs84.Inverse(part[i - 1].latitude, part[i - 1].longitude, part[i].latitude,
                                  part[i].longitude, step);
                    EXPECT_LE(step, 100000 * (1 + 1e-9));
                }
            }
    }
}

// Where a geodesic meets the meridian of 180 degrees: each latitude at
// which its longitude, unrolled, passes an odd multiple of 180, found by
// bisection on the distance along it from steps of 10 km.
std::vector<double> antimeridian_latitudes(const GeographicLib::GeodesicLine &line,
                                           double length)
{
    const unsigned caps = GeographicLib::Geodesic::LATITUDE |
                          GeographicLib::Geodesic::LONGITUDE |
                          GeographicLib::Geodesic::LONG_UNROLL;
    const auto unrolled = [&](double s, double &lat) {
        double lon, unused;
        line.GenPosition(false, s, caps, lat, lon, unused, unused, unused, unused, unused,
                         unused);
        return lon;
    };
    // Which side of the meridian, counted in turns from -180.
    const auto turn = [](double lon) { return std::floor((lon + 180) / 360); };
    std::vector<double> found;
    const int n = static_cast<int>(std::ceil(length / 10000));
    double lat, before = 0, before_lon = unrolled(0, lat);
    for (int i = 1; i <= n; ++i) {
        const double s = length * i / n;
        const double lon = unrolled(s, lat);
        if (turn(lon) != turn(before_lon)) {
            double low = before, high = s;
            for (int k = 0; k < 200 && high - low > 0; ++k) {
                const double mid = low + (high - low) / 2;
                if (mid == low || mid == high)
                    break;
                (turn(unrolled(mid, lat)) == turn(before_lon) ? low : high) = mid;
            }
            unrolled(high, lat);
            found.push_back(lat);
        }
        before = s;
        before_lon = lon;
    }
    return found;
}

// A geodesic cut at the meridian of 180 degrees is cut where it meets it,
// as a sphere's great circle is: the parts end and begin on the geodesic,
// not on the great circle through the points either side.
TEST(MapLine, Wgs84CutWhereTheGeodesicMeetsTheAntimeridian)
{
    const GeographicLib::Geodesic &wgs84 = GeographicLib::Geodesic::WGS84();
    std::mt19937_64 rng(180);
    std::uniform_real_distribution<double> lon(-180, 180), sin_lat(-1, 1), course(0, 360),
        length(1e6, 4e7);
    int cut = 0;
    for (int i = 0; i < 400; ++i) {
        const double lat_a = std::asin(sin_lat(rng)) / degree, lon_a = lon(rng);
        const double azi = course(rng), s = length(rng);
        const GeographicLib::GeodesicLine line(wgs84, lat_a, lon_a, azi);
        // A line this near a pole crosses the meridian more often than its
        // points do: no part of a map line that steps over the pole's
        // neighbourhood is drawn to the metre.
        double sin0, cos0;
        line.EquatorialAzimuth(sin0, cos0);
        if (std::fabs(sin0) < 0.01)
            continue;
        geo::MapPoint end;
        line.Position(s, end.latitude, end.longitude);
        const geo::MapLine drawn = geo::wgs84_line(lon_a, lat_a, azi, s, end, 100000);
        SCOPED_TRACE(testing::Message() << lon_a << " " << lat_a << " at " << azi << " for " << s);
        expect_drawable(drawn);
        const std::vector<double> expected = antimeridian_latitudes(line, s);
        const auto parts = parts_of(drawn);
        std::vector<double> cuts;
        for (size_t p = 1; p < parts.size(); ++p)
            if (std::fabs(parts[p - 1].back().longitude) == 180.0)
                cuts.push_back(parts[p - 1].back().latitude);
        ASSERT_EQ(cuts.size(), expected.size());
        for (size_t k = 0; k < cuts.size(); ++k)
            // A micrometre on the ground.
            EXPECT_NEAR(cuts[k], expected[k], 1e-11) << "cut " << k;
        cut += static_cast<int>(cuts.size());
        if (HasFailure())
            return;
    }
    EXPECT_GT(cut, 120);
}

}  // namespace
