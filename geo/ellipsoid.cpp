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

// A step of Newton's method leaves a miss of about the square of the one
// before over the reduced length, times the bend below: never more than
// twice that over the pairs of locators and the hard cases tried (near
// the antipode, the poles and the equator, B near A), and this is four
// times that again. Where the miss so foreseen after a step is within
// both of these (a hundredth of a millimetre, and a course at A good to
// 1e-12 radians), the step is the last: its line is not followed, and
// the heading at B comes from the line before.
constexpr double quadratic_bound = 8;
constexpr double settled_m = 1e-5;
constexpr double settled_course = 1e-12;

// A miss of more than this times the reduced length is far: the step is
// the plain one, the end's plane taken flat and the ends of neighbouring
// courses on a straight line, as a search begun far from B should go
// where it always went. Nearer, the step is made good to the second order.
constexpr double far_turn = 0.02;

// Once round its auxiliary sphere (360 degrees of arc), a geodesic of
// the ellipsoid goes a length, falls short of coming round in longitude
// by an angle in proportion to the sine of its course at the equator,
// and adds to its reduced length as much as a line from the equator at
// that course has after the round, of the other sign; each depends on
// that course alone, smoothly on the square of its cosine from 0 to 1,
// and is read from GeographicLib's lines at a few such courses by
// Chebyshev's interpolation, close enough for a first guess.
constexpr int round_nodes = 8;

struct Round {
    double length[round_nodes];     // metres
    double shortfall[round_nodes];  // degrees of longitude, over the sine
    double reduced[round_nodes];    // metres, of the other sign
};

double chebyshev(const double (&c)[round_nodes], double x)
{
    const double t = 2 * x - 1;
    double b1 = 0, b2 = 0;
    for (int k = round_nodes - 1; k > 0; --k) {
        const double b = 2 * t * b1 - b2 + c[k];
        b2 = b1;
        b1 = b;
    }
    return t * b1 - b2 + c[0];
}

const Round &round_of(const Geodesic &earth)
{
    static const Round round = [&earth] {
        double value[3][round_nodes];
        for (int j = 0; j < round_nodes; ++j) {
            const double x = (1 + std::cos(pi * (j + 0.5) / round_nodes)) / 2;
            const double course = std::atan2(std::sqrt(1 - x), std::sqrt(x)) / degree;
            const GeodesicLine line =
                earth.Line(0, 0, course,
                           Geodesic::LONGITUDE | Geodesic::DISTANCE | Geodesic::REDUCEDLENGTH);
            double sin0 = 1, cos0 = 0, unused = 0, lon = 0, s = 0, m12 = 0;
            line.EquatorialAzimuth(sin0, cos0);
            line.GenPosition(true, 360.0,
                             Geodesic::LONGITUDE | Geodesic::LONG_UNROLL | Geodesic::DISTANCE |
                                 Geodesic::REDUCEDLENGTH,
                             unused, lon, unused, s, m12, unused, unused, unused);
            value[0][j] = s;
            value[1][j] = (360.0 - lon) / sin0;
            value[2][j] = -m12;
        }
        Round r{};
        double *coefficients[3] = {r.length, r.shortfall, r.reduced};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < round_nodes; ++k) {
                double c = 0;
                for (int j = 0; j < round_nodes; ++j)
                    c += value[i][j] * std::cos(pi * k * (j + 0.5) / round_nodes);
                coefficients[i][k] = c * (k == 0 ? 1.0 : 2.0) / round_nodes;
            }
        return r;
    }();
    return round;
}

// The length of (x, y), neither of which is far from 1 or the size of
// the earth: no fear of overflow, as std::hypot takes, at many times the
// cost.
double norm(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// The sine and cosine of the parametric latitude (on the auxiliary
// sphere) of a latitude of these.
void parametric(const Geodesic &earth, double sin_lat, double cos_lat, double &sin_beta,
                double &cos_beta)
{
    sin_beta = sin_lat * (1 - earth.Flattening());
    cos_beta = cos_lat;
    const double r = norm(sin_beta, cos_beta);
    sin_beta /= r;
    cos_beta /= r;
}

// The sine and cosine of the arc from the equator to a point of a
// geodesic at parametric latitude beta and course alpha there.
void arc_from_equator(double sin_beta, double cos_beta, double cos_alpha, double &sin_sigma,
                      double &cos_sigma)
{
    sin_sigma = sin_beta;
    cos_sigma = sin_beta != 0 || cos_alpha != 0 ? cos_alpha * cos_beta : 1;
    const double r = norm(sin_sigma, cos_sigma);
    sin_sigma /= r;
    cos_sigma /= r;
}

}  // namespace

bool wgs84_paths(double longitude_a, double latitude_a, double longitude_b, double latitude_b,
                 double &distance_km, double &bearing_ab, double &bearing_ba, double &long_km,
                 double &long_ab, double &long_ba)
{
    const Geodesic &earth = Geodesic::WGS84();
    const unsigned caps = Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::AZIMUTH |
                          Geodesic::DISTANCE_IN | Geodesic::REDUCEDLENGTH |
                          Geodesic::GEODESICSCALE;
    double short_m, azi1, azi2, short_m12, short_M12, short_M21, unused;
    earth.GenInverse(latitude_a, longitude_a, latitude_b, longitude_b,
                     Geodesic::DISTANCE | Geodesic::AZIMUTH | Geodesic::REDUCEDLENGTH |
                         Geodesic::GEODESICSCALE,
                     short_m, azi1, azi2, short_m12, short_M12, short_M21, unused);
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
    // heading turned about, its reduced length of the other sign, its
    // geodesic scale at the end the same). Its end is found without
    // following it: one round less in length and longitude, and in the
    // reduced length m12 = b (dn2 cos s1 sin s2 - dn1 sin s1 cos s2 -
    // cos s1 cos s2 J12), where s1 and s2 are the arcs from the equator
    // to A and B, of which only J12 changes, by a round's, and so does
    // M21 = cos(s2 - s1) - (t sin s1 - cos s1 J12) sin s2 / dn2.
    const Round &round = round_of(earth);
    const double b = earth.EquatorialRadius() * (1 - earth.Flattening());
    const double ep2 = earth.Flattening() * (2 - earth.Flattening()) /
                       ((1 - earth.Flattening()) * (1 - earth.Flattening()));
    // The sines and cosines of the end's latitude and heading, here of
    // the guess's and then of each line's.
    double sin_lat = std::sin(latitude_b * degree), cos_lat = std::cos(latitude_b * degree);
    double sin_azi = -std::sin(azi2 * degree), cos_azi = -std::cos(azi2 * degree);
    double sin_beta_a, cos_beta_a, sin_beta_b, cos_beta_b;
    parametric(earth, std::sin(latitude_a * degree), std::cos(latitude_a * degree), sin_beta_a,
               cos_beta_a);
    parametric(earth, sin_lat, cos_lat, sin_beta_b, cos_beta_b);
    const double sin_a = std::sin(azi1 * degree), cos_a = std::cos(azi1 * degree);
    const double cos_b = -cos_azi;
    // The course at the equator.
    const double sin_0 = sin_a * cos_beta_a, cos_0 = norm(cos_a, sin_a * sin_beta_a);
    const double x = std::fmin(cos_0 * cos_0, 1.0);
    double sin_s1, cos_s1, sin_s2, cos_s2;
    arc_from_equator(sin_beta_a, cos_beta_a, cos_a, sin_s1, cos_s1);
    arc_from_equator(sin_beta_b, cos_beta_b, cos_b, sin_s2, cos_s2);
    const double dn2 = std::sqrt(1 + ep2 * x * sin_s2 * sin_s2);
    const double reduced = chebyshev(round.reduced, x);
    double lat = latitude_b, lon = longitude_b + chebyshev(round.shortfall, x) * sin_0;
    double azi = azi2 + 180.0, s = 0, M12 = 0;
    double m12 = -(short_m12 + cos_s1 * cos_s2 * reduced);
    double M21 = short_M21 - cos_s1 * sin_s2 * reduced / b / dn2;
    double azimuth = azi1 + 180.0, length = chebyshev(round.length, x) - short_m;

    // Newton's method on the course at A and the length: the miss at the
    // far end, along the path and across it, where a turn of the course
    // by d (radians) moves the end across by the reduced length m times d.
    // To the second order the ends of the turned courses lie on a circle
    // about A, which bends back towards A by M21 / m, and a path turned by
    // d comes to the end turned by M21 d.
    const double a = earth.EquatorialRadius(), f = earth.Flattening(), e2 = f * (2 - f);
    // The course, length and reduced length of the line before this one:
    // from them, how the reduced length bends with the course.
    double was_azimuth = azimuth, was_length = length, was_m12 = m12;
    for (int step = 0;; ++step) {
        // The miss, small by now, on the plane that touches the ellipsoid
        // at the end: north by the meridian's radius, east by the
        // parallel's, and near B the second order of each.
        const double w = 1 - e2 * sin_lat * sin_lat;
        const double meridian = a * (1 - e2) / (w * std::sqrt(w)), normal = a / std::sqrt(w);
        const double d_lat = (latitude_b - lat) * degree;
        const double d_lon = turn_of(longitude_b - lon) * degree;
        double north = d_lat * meridian, east = d_lon * normal * cos_lat;
        const bool far = norm(north, east) > far_turn * std::fabs(m12);
        if (!far) {
            north += 0.5 * normal * sin_lat * cos_lat * d_lon * d_lon;
            east -= meridian * sin_lat * d_lat * d_lon;
        }
        const double miss = norm(north, east);
        // Where the reduced length is nearly 0 (B near a point conjugate to
        // A: A itself or its antipode) many geodesics come together, and
        // the long path is no one of them.
        if (!(std::fabs(m12) > 1.0))
            return false;
        const double along = north * cos_azi + east * sin_azi;
        const double across = east * cos_azi - north * sin_azi;
        double turn = across / m12, forward = along;
        for (int i = 0; i < 2 && !far; ++i) {
            forward = along + 0.5 * M21 * m12 * turn * turn;
            turn = across / (m12 + M21 * forward);
        }
        bool settled = false;
        if (step > 0) {
            // How fast the reduced length changes with the course, beyond
            // what the change of length explains, over the reduced length:
            // where it changes fast (B near a fold of the geodesics from
            // A) the miss shrinks more slowly than its square.
            const double was_turn = (azimuth - was_azimuth) * degree;
            const double bend =
                1 + (was_turn != 0
                         ? std::fabs((m12 - was_m12 - M21 * (length - was_length)) / was_turn /
                                     m12)
                         : 0);
            const double next = quadratic_bound * bend * miss * miss / std::fabs(m12);
            settled = !far && next <= std::fmin(settled_m, settled_course * std::fabs(m12));
            // The answer is a line of its own course, longer than the
            // short path, and its heading at B is that line's (at a pole
            // the heading turned about need not be): this line's, or after
            // the last step the next one's.
            if (settled || miss < close_enough_m) {
                if (!(length > short_m + least_difference_m))
                    return false;
                if (settled) {
                    length += forward;
                    azimuth += turn / degree;
                    if (!(length < 2.0 * pi * a) || !std::isfinite(azimuth))
                        return false;
                    // The heading at B: this line's, turned with its
                    // course by M21 times the turn, and carried from its
                    // end to B, which turns a heading by the sine of the
                    // latitude (the end's: they differ by the miss) times
                    // the change of longitude. Near a pole a heading
                    // turns fast with the place: where what is left out,
                    // or a miss of the new line's end as large as its
                    // roundings (a tenth of a micrometre), could come to
                    // 1e-12 radians, the heading is the new line's own,
                    // as Direct gives it.
                    if (std::fabs(sin_lat / cos_lat) * std::fmax(next, 1e-7) / normal <=
                            settled_course &&
                        turn * turn <= settled_course) {
                        azi += (M21 * turn + sin_lat * d_lon) / degree;
                    } else {
                        const GeodesicLine line =
                            earth.Line(latitude_a, longitude_a, azimuth,
                                       Geodesic::AZIMUTH | Geodesic::DISTANCE_IN);
                        line.GenPosition(false, length, Geodesic::AZIMUTH, unused, unused, azi,
                                         unused, unused, unused, unused, unused);
                    }
                }
                long_km = length / 1000.0;
                long_ab = course_of(azimuth);
                long_ba = course_of(azi + 180.0);
                return true;
            }
        }
        if (step == most_steps)
            return false;
        was_azimuth = azimuth;
        was_length = length;
        was_m12 = m12;
        length += forward;
        azimuth += turn / degree;
        if (!(length > short_m && length < 2.0 * pi * a) || !std::isfinite(azimuth))
            return false;
        const GeodesicLine line = earth.Line(latitude_a, longitude_a, azimuth, caps);
        line.GenPosition(false, length, caps & ~Geodesic::DISTANCE_IN, lat, lon, azi, s, m12, M12,
                         M21, unused);
        sin_lat = std::sin(lat * degree);
        cos_lat = std::cos(lat * degree);
        sin_azi = std::sin(azi * degree);
        cos_azi = std::cos(azi * degree);
    }
}

}  // namespace geo
