#include "geo/iaru.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace geo {

namespace {

// The grid of centres (iaru.hpp): 180 degrees of longitude, 90 of
// latitude.
constexpr long half_turn = 180 * 24;
constexpr long equator = 90 * 48;

// A letter's or digit's place in its range, or -1.
int place(char c, char first, int count)
{
    if (c >= 'a' && c <= 'z' && first != '0')
        c = static_cast<char>(c - 'a' + 'A');
    const int at = static_cast<unsigned char>(c) - static_cast<unsigned char>(first);
    return at >= 0 && at < count ? at : -1;
}

// On one meridian, or on two opposite ones, a great circle runs along a
// meridian, and the arc is a whole number of 1/48 degree: its kilometres
// are 111.2 / 48 = 139 / 60 of that, counted in integers.
IaruDistance along_meridian(long arc)
{
    IaruDistance d;
    const long sixtieths = 139 * arc;  // km in sixtieths, below 2^31
    d.km = static_cast<double>(sixtieths) / 60.0;
    d.whole = sixtieths / 60;
    d.at_whole = sixtieths % 60 == 0;
    d.halves = sixtieths / 30;
    return d;
}

// The central angle (radians) in the form that keeps its precision at
// every distance: the law of cosines gives the same angle, but its
// arccosine loses half the digits of a short one.
template <class Real>
Real central_angle(const IaruCentre &a, const IaruCentre &b, Real pi_)
{
    const Real radians = pi_ / 180;
    const Real lat_a = static_cast<Real>(a.latitude - equator) / 48 * radians;
    const Real lat_b = static_cast<Real>(b.latitude - equator) / 48 * radians;
    const Real dlon = static_cast<Real>(b.longitude - a.longitude) / 24 * radians;
    using std::atan2, std::cos, std::hypot, std::sin;
    const Real sin_a = sin(lat_a), cos_a = cos(lat_a), sin_b = sin(lat_b), cos_b = cos(lat_b);
    const Real east = cos_b * sin(dlon);
    const Real north = cos_a * sin_b - sin_a * cos_b * cos(dlon);
    const Real along = sin_a * sin_b + cos_a * cos_b * cos(dlon);
    return atan2(hypot(east, north), along);
}

// Bounds on the error of twice the kilometres in each precision: the
// double's is some ten thousand of its roundings at the longest distance
// (4e-12 km in all), the extended one's the same of its own.
constexpr double double_bound = 2e-8;
constexpr long double extended_pi = 3.14159265358979323846264338327950288L;
constexpr bool extended = std::numeric_limits<long double>::digits >= 64;
constexpr long double extended_bound = extended ? 2e-11L : 2e-8L;

}  // namespace

bool iaru_centre(const char *text, int length, IaruCentre &centre)
{
    if (length != 4 && length != 6)
        return false;
    const int field_lon = place(text[0], 'A', 18), field_lat = place(text[1], 'A', 18);
    const int square_lon = place(text[2], '0', 10), square_lat = place(text[3], '0', 10);
    int sub_lon = 0, sub_lat = 0;
    if (length == 6) {
        sub_lon = place(text[4], 'A', 24);
        sub_lat = place(text[5], 'A', 24);
    }
    if (field_lon < 0 || field_lat < 0 || square_lon < 0 || square_lat < 0 || sub_lon < 0 ||
        sub_lat < 0)
        return false;
    // A field is 20 by 10 degrees, a square 2 by 1, a subsquare 1/12 by
    // 1/24: 480, 48 and 2 of the grid's steps on each axis.
    const long inner_lon = length == 6 ? sub_lon * 2 + 1 : 24;
    const long inner_lat = length == 6 ? sub_lat * 2 + 1 : 24;
    centre.longitude = field_lon * 480L + square_lon * 48L + inner_lon;
    centre.latitude = field_lat * 480L + square_lat * 48L + inner_lat;
    return true;
}

IaruDistance iaru_distance(const IaruCentre &a, const IaruCentre &b)
{
    long dlon = std::labs(a.longitude - b.longitude);
    if (dlon > half_turn)
        dlon = 2 * half_turn - dlon;
    if (dlon == 0)
        return along_meridian(std::labs(a.latitude - b.latitude));
    if (dlon == half_turn)  // over the pole nearer both
        return along_meridian(2 * equator -
                              std::labs(a.latitude - equator + b.latitude - equator));

    IaruDistance d;
    d.km = central_angle<double>(a, b, pi) * iaru_radius_km;
    double twice = 2 * d.km;
    double nearest = std::nearbyint(twice);
    if (std::fabs(twice - nearest) > double_bound) {
        d.halves = static_cast<long>(std::floor(twice));
    } else {
        // Near a whole or half kilometre: once more, more precisely.
        const long double km =
            central_angle<long double>(a, b, extended_pi) * (180 * 111.2L / extended_pi);
        const long double twice_l = 2 * km;
        const long double nearest_l = std::nearbyint(twice_l);
        if (std::fabs(twice_l - nearest_l) > extended_bound) {
            d.halves = static_cast<long>(std::floor(twice_l));
        } else {
            d.halves = static_cast<long>(nearest_l);
            d.at_whole = d.halves % 2 == 0;
        }
        d.km = static_cast<double>(km);
    }
    d.whole = d.halves / 2;
    return d;
}

long iaru_points(const IaruDistance &d, PointRule rule, long multiplier)
{
    long points = 0;
    switch (rule) {
    case PointRule::iaru:
        points = d.whole + 1;
        break;
    case PointRule::truncate:
        points = d.whole;
        break;
    case PointRule::commenced:
        points = d.at_whole ? d.whole : d.whole + 1;
        break;
    case PointRule::round:
        points = (d.halves + 1) / 2;
        break;
    }
    return (points < 1 ? 1 : points) * multiplier;
}

}  // namespace geo
