// Geodesics on the WGS84 ellipsoid, by GeographicLib (Karney's
// algorithm), and the long path, which GeographicLib does not give.
#include <cmath>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include "geo/geo.hpp"

namespace geo {

namespace {

using GeographicLib::Geodesic;
using GeographicLib::GeodesicLine;

constexpr double pi = 3.141592653589793;
constexpr double degree = pi / 180.0;

// A course in [0, 360), never -0.
double course_of(double azimuth)
{
    double c = std::fmod(azimuth, 360.0);
    c += 360.0 * static_cast<double>(c < 0.0);
    return c >= 360.0 || c == 0.0 ? 0.0 : c;
}

// A difference of longitudes in [-180, 180).
double turn_of(double degrees)
{
    const double d = std::fmod(degrees + 180.0, 360.0);
    return (d < 0 ? d + 360.0 : d) - 180.0;
}

// The long path's Newton iteration stops after this many steps, with no
// answer where it has not come within a tenth of a millimetre of B.
constexpr int most_steps = 16;
constexpr double close_enough_m = 1e-4;

// Near A's antipode the ellipsoid's geodesics from A cross one another,
// in a region some 67 km (its flattening times half the equator) across,
// and several reach a point there at about the same length: no one of
// them is the long path. A long path less than this much longer than the
// short one, B within about 75 km of the antipode, is taken for none.
constexpr double least_difference_m = 150e3;

}  // namespace

bool wgs84_paths(double longitude_a, double latitude_a, double longitude_b, double latitude_b,
                 double &distance_km, double &bearing_ab, double &bearing_ba, double &long_km,
                 double &long_ab, double &long_ba)
{
    const Geodesic &earth = Geodesic::WGS84();
    const unsigned caps = Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::AZIMUTH |
                          Geodesic::DISTANCE | Geodesic::DISTANCE_IN |
                          Geodesic::REDUCEDLENGTH;
    double short_m, azi1, azi2, unused;
    const double arc = earth.GenInverse(latitude_a, longitude_a, latitude_b, longitude_b,
                                        Geodesic::DISTANCE | Geodesic::AZIMUTH, short_m, azi1,
                                        azi2, unused, unused, unused, unused);
    distance_km = short_m / 1000.0;
    bearing_ab = course_of(azi1);
    // azi2 is the heading on arrival at B; the course from B to A is its
    // reverse.
    bearing_ba = course_of(azi2 + 180.0);
    // From A back to A the geodesics of every course come together.
    if (!(short_m > 0))
        return false;

    // The short path's geodesic, followed backwards from A once round its
    // auxiliary sphere, comes back to B's latitude a little east or west
    // of B: the first guess, and the first step of the search, as that
    // line backwards is the line from A at the opposite course (its
    // heading turned about, its reduced length of the other sign).
    const GeodesicLine short_line = earth.Line(latitude_a, longitude_a, azi1, caps);
    double lat, lon, azi, s, m12;
    short_line.ArcPosition(arc - 360.0, lat, lon, azi, s, m12);
    double azimuth = azi1 + 180.0, length = -s;
    azi += 180.0;
    m12 = -m12;

    // Newton's method on the course at A and the length: the miss at the
    // far end, along the path and across it, where a turn of the course
    // by d (radians) moves the end across by the reduced length times d.
    const double a = earth.EquatorialRadius(), f = earth.Flattening(), e2 = f * (2 - f);
    for (int step = 0;; ++step) {
        // The miss, small by now, on the plane that touches the ellipsoid
        // at the end: north by the meridian's radius, east by the
        // parallel's.
        const double sin_lat = std::sin(lat * degree), w = 1 - e2 * sin_lat * sin_lat;
        const double north = (latitude_b - lat) * degree * a * (1 - e2) / (w * std::sqrt(w));
        const double east = turn_of(longitude_b - lon) * degree * a / std::sqrt(w) *
                            std::cos(lat * degree);
        // The answer comes from a line of its own course, whose heading
        // at B is the one Direct gives (at a pole the heading turned about
        // need not be), and is longer than the short path.
        if (step > 0 && std::hypot(north, east) < close_enough_m) {
            if (!(length > short_m + least_difference_m && std::fabs(m12) > 1.0))
                return false;
            long_km = length / 1000.0;
            long_ab = course_of(azimuth);
            long_ba = course_of(azi + 180.0);
            return true;
        }
        // Where the reduced length is nearly 0 (B near a point conjugate to
        // A: A itself or its antipode) many geodesics come together, and
        // the long path is no one of them.
        if (step == most_steps || !(std::fabs(m12) > 1.0))
            return false;
        const double sin_azi = std::sin(azi * degree), cos_azi = std::cos(azi * degree);
        length += north * cos_azi + east * sin_azi;
        azimuth += (east * cos_azi - north * sin_azi) / m12 / degree;
        if (!(length > short_m && length < 2.0 * pi * a) || !std::isfinite(azimuth))
            return false;
        const GeodesicLine line = earth.Line(latitude_a, longitude_a, azimuth, caps);
        line.Position(length, lat, lon, azi, m12);
    }
}

}  // namespace geo
