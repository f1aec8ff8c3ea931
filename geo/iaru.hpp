// Contest scoring of IARU Region 1's VHF and microwave contests: the
// distance between the centres of two locators on the Region's sphere,
// 111.2 km a degree, by the spherical law of cosines, and the points a
// contact scores by it under a contest's rule.
//
// A rule truncates or rounds the distance, and a contact at a whole
// kilometre scores one point more than one a hair short of it: so the
// whole kilometres are decided exactly, not as the nearest double falls.
// How (iaru.cpp): the pairs whose distance is a rational number of
// kilometres (on one meridian, or on two opposite ones, over a pole) are
// counted in integers; every other pair in double precision with a bound
// on its error, and where it falls within the bound of a whole (or half)
// kilometre, once more in extended precision with a tighter bound; a
// distance within that of a whole kilometre is taken to be at it.
#ifndef ZARV_GEO_IARU_HPP
#define ZARV_GEO_IARU_HPP

#include "geo/math.hpp"

namespace geo {

// The Region's sphere: 111.2 km a degree of its great circles exactly.
constexpr double iaru_km_per_degree = 111.2;
constexpr double iaru_radius_km = iaru_km_per_degree * 180.0 / pi;

// The centre of a locator of 4 characters (a square) or 6 (a subsquare),
// on the grid of the centres: longitude in 1/24 degree east of 180 W,
// latitude in 1/48 degree north of 90 S. Every centre of 4 or 6
// characters is a whole number of each.
struct IaruCentre {
    long longitude = 0;  // 1/24 degree
    long latitude = 0;   // 1/48 degree
};

// Reads a locator of 4 or 6 characters, letters in either case; false
// where it is none, and `centre` untouched.
bool iaru_centre(const char *text, int length, IaruCentre &centre);

// The distance between two centres, with its whole kilometres and half
// kilometres decided exactly.
struct IaruDistance {
    double km = 0;        // the nearest double that the arithmetic gives
    long whole = 0;       // floor(km), exactly
    bool at_whole = false;  // km is a whole number exactly
    long halves = 0;      // floor(2 km), exactly
};

IaruDistance iaru_distance(const IaruCentre &a, const IaruCentre &b);

// The rules a contest scores a contact's distance by.
enum class PointRule {
    iaru,       // the Region's: the kilometres truncated, plus 1
    truncate,   // the kilometres truncated, at least 1
    commenced,  // every commenced kilometre (the ceiling), at least 1
    round,      // the nearest whole kilometre, halves up, at least 1
};

// The points of a contact at `distance` under `rule`, times `multiplier`
// (a band's).
long iaru_points(const IaruDistance &distance, PointRule rule, long multiplier);

}  // namespace geo

#endif
