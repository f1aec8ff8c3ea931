/*
 * Draws a path's line on the earth that is set: the ellipsoid's routine is given metres, the
 * sphere's angles in radians.
 */
#include "cli/answer/earth.hpp"

#include <algorithm>

namespace zarv {

double sphere_radius_km(const Earth &earth)
{
    return earth.kind == Earth::sphere ? earth.radius_km : geo::earth_radius_km;
}

geo::MapLine earth_line(const Earth &earth, geo::MapPoint a, double bearing, double km,
                       geo::MapPoint end, double step_km)
{
    if (earth.kind == Earth::wgs84)
        return geo::wgs84_line(a.longitude, a.latitude, bearing, km * 1000, end, step_km * 1000);
    const double radius = sphere_radius_km(earth);
    // On a sphere of twice zarv's radius the first angle is the smaller; on a smaller sphere the
    // second is.
    const double step = std::min(step_km / radius, step_km / sphere_radius_km(Earth{}));
    return geo::great_circle_line(geo::site(a.longitude, a.latitude), bearing, km / radius, end,
                                  step);
}

}  // namespace zarv
