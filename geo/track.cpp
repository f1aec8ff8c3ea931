// Paths as a map draws them: points along the great circle or, on WGS84,
// the geodesic (by GeographicLib), cut into parts at the meridian of 180
// degrees and at the poles.
#include <cmath>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include "geo/geo.hpp"

namespace geo {

namespace {

struct Vector {
    double x, y, z;
};

Vector unit_vector(const MapPoint &p)
{
    const double phi = p.latitude * degree, lambda = p.longitude * degree;
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

Vector cross(const Vector &a, const Vector &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const Vector &a, const Vector &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A point this near a pole (radians, some 60 micrometres on the earth) is
// at it: no longitude of its own means anything there, and an arc that
// passes this near goes over it, drawn through a point at the pole that
// lies no further than this off the arc.
constexpr double at_pole = 1e-11;

// The pole that the arc from p to q, the shorter way round, goes over: 1
// for the north, -1 for the south, 0 for neither.
int pole_passed(const Vector &p, const Vector &q)
{
    const Vector n = cross(p, q);
    const double length = std::sqrt(dot(n, n));
    // The arc's great circle comes within asin(|n.z|) of both poles.
    if (length == 0 || std::fabs(n.z) >= at_pole * length)
        return 0;
    for (const int pole : {1, -1}) {
        const Vector top = {0, 0, static_cast<double>(pole)};
        // The pole lies between p and q when it is on the inner side of both.
        if (dot(cross(p, top), n) >= 0 && dot(cross(top, q), n) >= 0)
            return pole;
    }
    return 0;
}

// The latitude at which the arc from p to q meets the meridian of 180
// degrees: where its great circle cuts the plane of that meridian, on the
// side away from the prime meridian.
double antimeridian_latitude(const Vector &p, const Vector &q, double fallback)
{
    const Vector n = cross(p, q);
    // n x (0, 1, 0), the normal of the meridians 0 and 180.
    double x = -n.z, z = n.x;
    if (x == 0 && z == 0)
        return fallback;
    if (x > 0) {
        x = -x;
        z = -z;
    }
    return std::atan2(z, -x) / degree;
}

struct Builder {
    MapLine line;

    void add(MapPoint p)
    {
        const size_t begin = line.part_ends.empty() ? 0 : line.part_ends.back();
        if (line.points.size() > begin) {
            const MapPoint &last = line.points.back();
            if (last.longitude == p.longitude && last.latitude == p.latitude)
                return;
        }
        line.points.push_back(p);
    }

    // Ends the part being made; a part of one point is no line, and is
    // dropped.
    void end_part()
    {
        const size_t begin = line.part_ends.empty() ? 0 : line.part_ends.back();
        if (line.points.size() - begin >= 2)
            line.part_ends.push_back(line.points.size());
        else
            line.points.resize(begin);
    }
};

}  // namespace

MapLine split_line(const std::vector<MapPoint> &points)
{
    Builder b;
    if (points.empty())
        return b.line;
    // A line that begins or ends at a pole does so on the meridian it runs
    // along: a longitude given at a pole means nothing.
    const size_t n = points.size();
    const auto point = [&](size_t i) {
        MapPoint q = points[i];
        if (n >= 2 && (i == 0 || i == n - 1) &&
            90.0 - std::fabs(q.latitude) < at_pole / degree)
            q.longitude = points[i == 0 ? 1 : n - 2].longitude;
        return q;
    };
    b.add(point(0));
    Vector p = unit_vector(point(0));
    for (size_t i = 1; i < n; ++i) {
        const MapPoint from = point(i - 1), to = point(i);
        const Vector q = unit_vector(to);
        if (const int pole = pole_passed(p, q)) {
            b.add({from.longitude, 90.0 * pole});
            b.end_part();
            b.add({to.longitude, 90.0 * pole});
        } else if (std::fabs(to.longitude - from.longitude) > 180) {
            const double latitude = antimeridian_latitude(p, q, from.latitude);
            const double side = from.longitude > 0 ? 180 : -180;
            b.add({side, latitude});
            b.end_part();
            b.add({-side, latitude});
        }
        b.add(to);
        p = q;
    }
    b.end_part();
    return b.line;
}

namespace {

// How many steps of at most `step` a length takes: at least one.
long steps_for(double length, double step)
{
    const double n = std::ceil(length / step);
    return n < 1 ? 1 : static_cast<long>(n);
}

// The sine of a course below which it is due north or south, but for a
// rounding: the meridian drawn for it lies within about this angle
// (radians), some micrometres, of the course's own circle.
constexpr double due_north = 1e-12;

// Whether a point lies so near a pole that its longitude is noise: such a
// point is left out, and the arc between its neighbours goes over the pole.
bool near_pole(double latitude)
{
    return 90.0 - std::fabs(latitude) < at_pole / degree;
}

}  // namespace

MapLine great_circle_line(const Site &a, double bearing, double angle, MapPoint end,
                          double step)
{
    const double lambda = a.longitude * degree, theta = bearing * degree;
    const double sin_lambda = std::sin(lambda), cos_lambda = std::cos(lambda);
    const Vector start = {a.cos_latitude * cos_lambda, a.cos_latitude * sin_lambda,
                          a.sin_latitude};
    // The unit vector along the course at the start: north and east there,
    // in the course's parts.
    const Vector north = {-a.sin_latitude * cos_lambda, -a.sin_latitude * sin_lambda,
                          a.cos_latitude};
    const Vector east = {-sin_lambda, cos_lambda, 0};
    const double c = std::cos(theta), s = std::sin(theta);
    const Vector along = {c * north.x + s * east.x, c * north.y + s * east.y,
                          c * north.z + s * east.z};
    // A course due north or south runs along a meridian and its opposite:
    // its points are on those meridians exactly, not a rounding off them.
    // The test is on the course, not on how near the circle comes to a
    // pole: from near a pole a course a little off north still leaves the
    // meridian by its whole angle, kilometres at the equator. From a pole
    // every circle is a meridian, but not the one of the longitude given
    // there, which means nothing: its points keep their own.
    const bool meridian = std::fabs(s) < due_north && !near_pole(a.latitude);
    const double opposite = a.longitude > 0 ? a.longitude - 180 : a.longitude + 180;
    const long n = steps_for(angle, step);
    std::vector<MapPoint> points;
    points.reserve(static_cast<size_t>(n) + 1);
    points.push_back({a.longitude, a.latitude});
    for (long i = 1; i < n; ++i) {
        const double t = angle * static_cast<double>(i) / static_cast<double>(n);
        const double ct = std::cos(t), st = std::sin(t);
        const double x = start.x * ct + along.x * st, y = start.y * ct + along.y * st,
                     z = start.z * ct + along.z * st;
        const double latitude = std::atan2(z, std::hypot(x, y)) / degree;
        if (near_pole(latitude))
            continue;
        const double longitude = !meridian ? std::atan2(y, x) / degree
                                 : x * cos_lambda + y * sin_lambda >= 0 ? a.longitude
                                                                        : opposite;
        points.push_back({longitude, latitude});
    }
    points.push_back(end);
    return split_line(points);
}

namespace {

// Appends a line's parts to another's.
void append(MapLine &line, const MapLine &more)
{
    const size_t offset = line.points.size();
    line.points.insert(line.points.end(), more.points.begin(), more.points.end());
    for (const size_t end : more.part_ends)
        line.part_ends.push_back(offset + end);
}

// The latitude at which a geodesic meets the meridian of 180 degrees
// between two of its points, `from` and `to` metres along it, which lie
// either side of that meridian: Newton's method on the distance, where
// the longitude changes with it by the sine of the heading over the
// parallel's radius, kept between the two.
double meridian_latitude(const GeographicLib::GeodesicLine &line, double from, double to)
{
    const GeographicLib::Geodesic &earth = GeographicLib::Geodesic::WGS84();
    const double a = earth.EquatorialRadius(), f = earth.Flattening(), e2 = f * (2 - f);
    const unsigned caps = GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE |
                          GeographicLib::Geodesic::AZIMUTH | GeographicLib::Geodesic::LONG_UNROLL;
    double lat = 0, lon_from = 0, lon_to = 0, azi = 0, unused;
    line.GenPosition(false, from, caps, lat, lon_from, azi, unused, unused, unused, unused,
                     unused);
    line.GenPosition(false, to, caps, lat, lon_to, azi, unused, unused, unused, unused, unused);
    // The meridian unrolled as the line's longitudes are: the odd multiple
    // of 180 between the two.
    const double meridian =
        360.0 * std::floor((std::fmax(lon_from, lon_to) - 180.0) / 360.0) + 180.0;
    const bool east = lon_to > lon_from;
    double low = from, high = to;
    double s = from + (to - from) * (meridian - lon_from) / (lon_to - lon_from);
    for (int i = 0; i < 60; ++i) {
        double lon;
        line.GenPosition(false, s, caps, lat, lon, azi, unused, unused, unused, unused, unused);
        const double miss = lon - meridian;
        if (miss == 0)
            break;
        ((miss < 0) == east ? low : high) = s;
        const double sin_lat = std::sin(lat * degree);
        const double per_metre = std::sin(azi * degree) * std::sqrt(1 - e2 * sin_lat * sin_lat) /
                                 (a * std::cos(lat * degree)) / degree;
        double next = s - miss / per_metre;
        if (!(next > low && next < high))
            next = low + (high - low) / 2;
        if (next == s)
            break;
        s = next;
    }
    return lat;
}

}  // namespace

MapLine wgs84_line(double longitude, double latitude, double azimuth, double length_m,
                   MapPoint end, double step_m)
{
    // Where two of its points step across the meridian of 180 degrees
    // the points so far make a line of their own, cut at the geodesic's
    // own point on that meridian; split_line cuts the rest at the poles.
    const GeographicLib::GeodesicLine line(GeographicLib::Geodesic::WGS84(), latitude,
                                           longitude, azimuth);
    const long n = steps_for(length_m, step_m);
    MapLine out;
    std::vector<MapPoint> points;
    points.reserve(static_cast<size_t>(n) + 1);
    points.push_back({longitude, latitude});
    double last_s = 0;
    for (long i = 1; i <= n; ++i) {
        const double s = i < n ? length_m * static_cast<double>(i) / static_cast<double>(n)
                               : length_m;
        MapPoint next = end;
        if (i < n) {
            line.Position(s, next.latitude, next.longitude);
            if (near_pole(next.latitude))
                continue;
        }
        const MapPoint from = points.back();
        if (std::fabs(next.longitude - from.longitude) > 180 &&
            !pole_passed(unit_vector(from), unit_vector(next))) {
            const double side = from.longitude > 0 ? 180 : -180;
            points.push_back({side, meridian_latitude(line, last_s, s)});
            append(out, split_line(points));
            points.assign(1, {-side, points.back().latitude});
        }
        points.push_back(next);
        last_s = s;
    }
    append(out, split_line(points));
    return out;
}

}  // namespace geo
