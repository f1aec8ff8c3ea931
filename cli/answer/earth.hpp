// The earth a run measures on, made once from --earth (settings.earth):
// zarv's own sphere, a sphere of another radius, or the WGS84 ellipsoid.
// Everything that differs between them is asked of it here, so that the
// answers, the modes and the formats never test which earth it is.
#ifndef ZARV_CLI_ANSWER_EARTH_HPP
#define ZARV_CLI_ANSWER_EARTH_HPP

#include "cli/answer/answer.hpp"
#include "cli/settings.hpp"
#include "geo/geo.hpp"

namespace zarv {

// Whether the earth is a sphere, which has a radius.
constexpr bool is_sphere(const Earth &earth)
{
    return earth.kind != Earth::wgs84;
}

// The radius (km) of a sphere: zarv's, or that of --earth=RADIUS. Of the
// ellipsoid, zarv's sphere's, for what only needs a scale.
double sphere_radius_km(const Earth &earth);

// The short path between two sites on a sphere (km), and the course from
// each towards the other.
inline void sphere_path(const Earth &earth, const geo::Site &a, const geo::Site &b, double &km,
                 double &bearing_ab, double &bearing_ba)
{
    // zarv's own sphere measures by its circumference, as it always has.
    if (earth.kind == Earth::sphere)
        geo::great_circle(a, b, earth.radius_km, km, bearing_ab, bearing_ba);
    else
        geo::great_circle(a, b, km, bearing_ab, bearing_ba);
}

// The paths between two sites, into `path`, in units of `unit_km`;
// `path.same` when they are one locator and `path.antipodal` when exactly
// opposite are set before. The long path is one path (`long_defined`)
// always on a sphere, on the ellipsoid not where many geodesics tie (one
// locator twice, or B at or near A's antipode); at exact antipodes its
// length is the short path's.
inline void measure_paths(const Earth &earth, const geo::Site &a, const geo::Site &b,
                          double unit_km, Path &path)
{
    const bool same = path.same;
    const double round = earth.kind == Earth::sphere ? geo::circumference(earth.radius_km)
                                                     : geo::earth_circumference_km;
    double km = 0, long_km = round;
    path.bearing_ab = path.bearing_ba = path.long_bearing_ab = path.long_bearing_ba = 0;
    path.long_defined = true;
    if (earth.kind == Earth::wgs84) {
        // One locator twice has no long path on the ellipsoid; exact
        // antipodes have one as long as the short path, of no one course.
        long_km = 0;
        path.long_defined = !same && geo::wgs84_paths(a.longitude, a.latitude, b.longitude,
                                                      b.latitude, km, path.bearing_ab,
                                                      path.bearing_ba, long_km,
                                                      path.long_bearing_ab,
                                                      path.long_bearing_ba);
        if (!same && path.antipodal) {
            path.long_defined = true;
            long_km = km;
        }
    } else if (!same) {
        sphere_path(earth, a, b, km, path.bearing_ab, path.bearing_ba);
        geo::long_path(km, round, path.bearing_ab, path.bearing_ba, long_km,
                       path.long_bearing_ab, path.long_bearing_ba);
    }
    path.distance = km / unit_km;
    path.long_distance = long_km / unit_km;
}

// The line of a path from `a` leaving at `bearing` for `km`, ending
// exactly at `end`, with a point at least every `step_km` (and as often
// as on zarv's sphere, so that it draws as the same curve on any), cut
// where it crosses the meridian of 180 degrees.
geo::MapLine earth_line(const Earth &earth, geo::MapPoint a, double bearing, double km,
                       geo::MapPoint end, double step_km);

}  // namespace zarv

#endif
