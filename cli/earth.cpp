/*
 * Measures the short and long paths between two sites, and traces lines, on the earth model the
 * settings name. The ellipsoid has its own routines, while the two spheres share the great-circle
 * ones. The sphere helpers treat every kind but Earth::sphere as zarv's own sphere, so
 * measure_paths and earth_line must branch off wgs84 before calling them.
 */
#include "cli/earth.hpp"

#include <algorithm>

namespace zarv {

// Divides the circumference by 2 pi: 40000 km, say, would give about 6366.2 km.
double sphere_radius_km(const Earth &earth)
{
    return earth.kind == Earth::sphere ? earth.radius_km
                                       : geo::earth_circumference_km / (2 * 3.14159265358979323846);
}

void sphere_path(const Earth &earth, const geo::Site &a, const geo::Site &b, double &km,
                 double &bearing_ab, double &bearing_ba)
{
    // zarv's own sphere measures by its circumference, as it always has.
    if (earth.kind == Earth::sphere)
        geo::great_circle(a, b, earth.radius_km, km, bearing_ab, bearing_ba);
    else
        geo::great_circle(a, b, km, bearing_ab, bearing_ba);
}

void measure_paths(const Earth &earth, const geo::Site &a, const geo::Site &b, bool same,
                   bool antipodal, EarthPaths &p)
{
    p = EarthPaths{};
    if (earth.kind == Earth::wgs84) {
        // One locator twice has no long path on the ellipsoid; exact
        // antipodes have one as long as the short path, of no one course.
        p.long_defined = !same && geo::wgs84_paths(a.longitude, a.latitude, b.longitude,
                                                   b.latitude, p.km, p.bearing_ab, p.bearing_ba,
                                                   p.long_km, p.long_bearing_ab,
                                                   p.long_bearing_ba);
        // Must follow the call above, whose short distance it copies and whose verdict on the long
        // path it overrides.
        if (!same && antipodal) {
            p.long_defined = true;
            p.long_km = p.km;
        }
        return;
    }
    const double round = earth.kind == Earth::sphere ? geo::circumference(earth.radius_km)
                                                     : geo::earth_circumference_km;
    // For one locator twice this stands as the result: the long path is the whole circle, and the
    // short path and courses keep their defaults.
    p.long_km = round;
    if (same)
        return;
    sphere_path(earth, a, b, p.km, p.bearing_ab, p.bearing_ba);
    geo::long_path(p.km, round, p.bearing_ab, p.bearing_ba, p.long_km, p.long_bearing_ab,
                   p.long_bearing_ba);
}

geo::MapLine earth_line(const Earth &earth, geo::MapPoint a, double bearing, double km,
                       geo::MapPoint end, double step_km)
{
    if (earth.kind == Earth::wgs84)
        return geo::wgs84_line(a.longitude, a.latitude, bearing, km * 1000, end, step_km * 1000);
    const double radius = sphere_radius_km(earth);
    // The smaller angle wins, so a small sphere is not drawn in coarser steps than the default
    // one. With a step of 60 km and radii of 3000 and 6000 km, the angles are 0.02 and 0.01
    // radians, and 0.01 is used.
    const double step = std::min(step_km / radius, step_km / sphere_radius_km(Earth{}));
    return geo::great_circle_line(geo::site(a.longitude, a.latitude), bearing, km / radius, end,
                                  step);
}

}  // namespace zarv
