// The numbers the locator arithmetic is built on, each defined once: pi
// and the degree, the minutes of a day, and the lengths of locators.
#ifndef ZARV_GEO_MATH_HPP
#define ZARV_GEO_MATH_HPP

namespace geo {

// The double nearest to pi.
constexpr double pi = 3.141592653589793;

// One degree, in radians.
constexpr double degree = pi / 180.0;

// Minutes of a day, in which the sun's times are counted from 00:00 UTC.
constexpr int minutes_per_day = 24 * 60;

// Locator lengths: a field of two characters, and each later pair
// (square, subsquare, extended square, extended subsquare) two more, up to
// ten.
constexpr int min_locator_length = 2;
constexpr int max_locator_length = 10;

}  // namespace geo

#endif
