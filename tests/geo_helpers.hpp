// The locator arithmetic in the shapes the tests take it in: great circles
// and long paths on zarv's sphere between positions given as doubles, and
// the cell of a locator, each made of what geo.hpp gives.
#ifndef ZARV_TESTS_GEO_HELPERS_HPP
#define ZARV_TESTS_GEO_HELPERS_HPP

#include <cmath>
#include <cstring>

#include "geo/geo.hpp"

// geo::great_circle between two positions (degrees): the same doubles as
// between their sites.
inline void sphere_great_circle(double longitude_a, double latitude_a, double longitude_b,
                                double latitude_b, double &distance_km, double &bearing_ab,
                                double &bearing_ba)
{
    geo::great_circle(geo::site(longitude_a, latitude_a), geo::site(longitude_b, latitude_b),
                      distance_km, bearing_ab, bearing_ba);
}

// geo::long_path on zarv's sphere.
inline void sphere_long_path(double distance_km, double bearing_ab, double bearing_ba,
                             double &long_km, double &long_ab, double &long_ba)
{
    geo::long_path(distance_km, geo::earth_circumference_km, bearing_ab, bearing_ba, long_km,
                   long_ab, long_ba);
}

// The cell of a valid locator, found from the centre decode_area gives,
// which lies half a cell from every line of the grid, far beyond any
// rounding; false, and nothing set, for any other text.
inline bool cell_of(const char *locator, int &length, long &column, long &row)
{
    geo::Area area;
    if (!geo::decode_area(locator, area))
        return false;
    length = static_cast<int>(std::strlen(locator));
    const double n = static_cast<double>(geo::grid_cells_per_axis(length));
    column = std::lround((area.longitude + 180) / 360 * n - 0.5);
    row = std::lround((area.latitude + 90) / 180 * n - 0.5);
    return true;
}

#endif
