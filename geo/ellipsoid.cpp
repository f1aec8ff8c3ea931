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

// The two ends of the pair and the short path between them, as
// GeographicLib's inverse gives it.
struct Pair {
    double latitude_a, longitude_a, latitude_b, longitude_b;
    double short_m, azi1, azi2, short_m12, short_M21;
};

// Where the search stands: a line from A at a course (degrees, not
// reduced) for a length (metres), and its far end: the latitude, the
// longitude and heading there, the sines and cosines of the latitude and
// heading, and the end's reduced length m12 and geodesic scale M21.
struct Search {
    double azimuth, length;
    double lat, lon, azi;
    double sin_lat, cos_lat, sin_azi, cos_azi;
    double m12, M21;
};

// The line of a search followed from A to its end, to the values the
// search takes from it; gives the arc from A to the end (degrees).
double follow(const Geodesic &earth, const Pair &p, Search &s)
{
    const unsigned caps = Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::AZIMUTH |
                          Geodesic::DISTANCE_IN | Geodesic::REDUCEDLENGTH |
                          Geodesic::GEODESICSCALE;
    double unused, M12;
    const GeodesicLine line = earth.Line(p.latitude_a, p.longitude_a, s.azimuth, caps);
    const double arc = line.GenPosition(false, s.length, caps & ~Geodesic::DISTANCE_IN, s.lat,
                                        s.lon, s.azi, unused, s.m12, M12, s.M21, unused);
    s.sin_lat = std::sin(s.lat * degree);
    s.cos_lat = std::cos(s.lat * degree);
    s.sin_azi = std::sin(s.azi * degree);
    s.cos_azi = std::cos(s.azi * degree);
    return arc;
}

// The first guess. The short path's geodesic, followed backwards from A
// once round its auxiliary sphere, comes back to B's latitude a little
// east or west of B: the first guess, and the first step of the search,
// as that line backwards is the line from A at the opposite course (its
// heading turned about, its reduced length of the other sign, its
// geodesic scale at the end the same). Its end is found without
// following it: one round less in length and longitude, and in the
// reduced length m12 = b (dn2 cos s1 sin s2 - dn1 sin s1 cos s2 -
// cos s1 cos s2 J12), where s1 and s2 are the arcs from the equator
// to A and B, of which only J12 changes, by a round's, and so does
// M21 = cos(s2 - s1) - (t sin s1 - cos s1 J12) sin s2 / dn2.
Search first_guess(const Geodesic &earth, const Pair &p)
{
    const Round &round = round_of(earth);
    const double b = earth.EquatorialRadius() * (1 - earth.Flattening());
    const double ep2 = earth.Flattening() * (2 - earth.Flattening()) /
                       ((1 - earth.Flattening()) * (1 - earth.Flattening()));
    Search s;
    s.sin_lat = std::sin(p.latitude_b * degree);
    s.cos_lat = std::cos(p.latitude_b * degree);
    s.sin_azi = -std::sin(p.azi2 * degree);
    s.cos_azi = -std::cos(p.azi2 * degree);
    double sin_beta_a, cos_beta_a, sin_beta_b, cos_beta_b;
    parametric(earth, std::sin(p.latitude_a * degree), std::cos(p.latitude_a * degree),
               sin_beta_a, cos_beta_a);
    parametric(earth, s.sin_lat, s.cos_lat, sin_beta_b, cos_beta_b);
    const double sin_a = std::sin(p.azi1 * degree), cos_a = std::cos(p.azi1 * degree);
    const double cos_b = -s.cos_azi;
    // The course at the equator.
    const double sin_0 = sin_a * cos_beta_a, cos_0 = norm(cos_a, sin_a * sin_beta_a);
    const double x = std::fmin(cos_0 * cos_0, 1.0);
    double sin_s1, cos_s1, sin_s2, cos_s2;
    arc_from_equator(sin_beta_a, cos_beta_a, cos_a, sin_s1, cos_s1);
    arc_from_equator(sin_beta_b, cos_beta_b, cos_b, sin_s2, cos_s2);
    const double dn2 = std::sqrt(1 + ep2 * x * sin_s2 * sin_s2);
    const double reduced = chebyshev(round.reduced, x);
    s.lat = p.latitude_b;
    s.lon = p.longitude_b + chebyshev(round.shortfall, x) * sin_0;
    s.azi = p.azi2 + 180.0;
    s.m12 = -(p.short_m12 + cos_s1 * cos_s2 * reduced);
    s.M21 = p.short_M21 - cos_s1 * sin_s2 * reduced / b / dn2;
    s.azimuth = p.azi1 + 180.0;
    s.length = chebyshev(round.length, x) - p.short_m;
    return s;
}

// The miss at a search's end, on the plane that touches the ellipsoid
// there: north by the meridian's radius, east by the parallel's, and
// near B the second order of each; along the end's heading and across
// it; and the differences of latitude and longitude (radians).
struct Miss {
    double d_lat, d_lon, normal;
    double along, across, size;
    bool far;
};

Miss miss_of(const Geodesic &earth, const Pair &p, const Search &s)
{
    const double a = earth.EquatorialRadius(), f = earth.Flattening(), e2 = f * (2 - f);
    Miss m;
    const double w = 1 - e2 * s.sin_lat * s.sin_lat;
    const double meridian = a * (1 - e2) / (w * std::sqrt(w));
    m.normal = a / std::sqrt(w);
    m.d_lat = (p.latitude_b - s.lat) * degree;
    m.d_lon = turn_of(p.longitude_b - s.lon) * degree;
    double north = m.d_lat * meridian, east = m.d_lon * m.normal * s.cos_lat;
    m.far = norm(north, east) > far_turn * std::fabs(s.m12);
    if (!m.far) {
        north += 0.5 * m.normal * s.sin_lat * s.cos_lat * m.d_lon * m.d_lon;
        east -= meridian * s.sin_lat * m.d_lat * m.d_lon;
    }
    m.size = norm(north, east);
    m.along = north * s.cos_azi + east * s.sin_azi;
    m.across = east * s.cos_azi - north * s.sin_azi;
    return m;
}

// A step of Newton's method on the course at A and the length: the miss
// at the far end, along the path and across it, where a turn of the
// course by d (radians) moves the end across by the reduced length m
// times d. To the second order the ends of the turned courses lie on a
// circle about A, which bends back towards A by M21 / m, and a path
// turned by d comes to the end turned by M21 d.
struct Step {
    double turn, forward;  // radians at A, metres
};

Step newton_step(const Miss &m, const Search &s)
{
    Step step = {m.across / s.m12, m.along};
    for (int i = 0; i < 2 && !m.far; ++i) {
        step.forward = m.along + 0.5 * s.M21 * s.m12 * step.turn * step.turn;
        step.turn = m.across / (s.m12 + s.M21 * step.forward);
    }
    return step;
}

// The miss foreseen after a step from this search, which came from the
// one before: about the square of this miss over the reduced length,
// times how fast the reduced length changes with the course, beyond what
// the change of length explains, over the reduced length. Where it
// changes fast (B near a fold of the geodesics from A) the miss shrinks
// more slowly than its square.
double foreseen_miss(const Search &now, const Search &before, double miss)
{
    const double was_turn = (now.azimuth - before.azimuth) * degree;
    const double unexplained = now.m12 - before.m12 - now.M21 * (now.length - before.length);
    const double bend = 1 + (was_turn != 0 ? std::fabs(unexplained / was_turn / now.m12) : 0);
    return quadratic_bound * bend * miss * miss / std::fabs(now.m12);
}

// The stopping rule: the step from here is the last where what it
// leaves is within a hundredth of a millimetre and a course at A good to
// 1e-12 radians.
bool settled(const Miss &m, const Search &s, double next)
{
    return !m.far && next <= std::fmin(settled_m, settled_course * std::fabs(s.m12));
}

// The heading at B after the last step, from the search before it: its
// heading, turned with its course by M21 times the turn, and carried from
// its end to B, which turns a heading by the sine of the latitude (the
// end's: they differ by the miss) times the change of longitude. Near a
// pole a heading turns fast with the place: where what is left out, or a
// miss of the new line's end as large as its roundings (a tenth of a
// micrometre), could come to 1e-12 radians, the heading is the new
// line's own, as Direct gives it.
double heading_at_b(const Geodesic &earth, const Pair &p, const Search &s, const Miss &m,
                    const Step &step, double next, double azimuth, double length)
{
    if (std::fabs(s.sin_lat / s.cos_lat) * std::fmax(next, 1e-7) / m.normal <= settled_course &&
        step.turn * step.turn <= settled_course)
        return s.azi + (s.M21 * step.turn + s.sin_lat * m.d_lon) / degree;
    double azi, unused;
    const GeodesicLine line =
        earth.Line(p.latitude_a, p.longitude_a, azimuth, Geodesic::AZIMUTH | Geodesic::DISTANCE_IN);
    line.GenPosition(false, length, Geodesic::AZIMUTH, unused, unused, azi, unused, unused,
                     unused, unused, unused);
    return azi;
}

// What the search found: a line of its own course, and its heading at B
// (at a pole the heading turned about need not be the line's).
struct Found {
    double azimuth, length, heading;
};

// Whether a line found is the short path again: of its course and its
// length, as far as the search finds either.
bool is_short(const Pair &p, const Found &found)
{
    return std::fabs(turn_of(found.azimuth - p.azi1)) < 1e-7 &&
           std::fabs(found.length - p.short_m) < 1e-3;
}

// How far a line may go: no longer than the equator and less than once
// round its auxiliary sphere (a geodesic that comes to B after more than
// a round goes the same way round as the short path, and once more), or,
// from a start among the lines through B near A, already known to go the
// other way round, within the flattening of a round beyond either.
struct Reach {
    double length_rounds, arc;
};
constexpr Reach once_round = {1.0, 360.0};
constexpr Reach about_once_round = {1.01, 365.0};

// Newton's method from a start, to a line from A that ends within a
// tenth of a millimetre of B, other than the short path, within `reach`;
// false where it comes to none in a bounded number of steps.
bool newton(const Geodesic &earth, const Pair &p, Search s, Found &found,
            Reach reach = once_round)
{
    const double round = 2.0 * pi * earth.EquatorialRadius() * reach.length_rounds;
    Search before = s;
    double arc = 360.0;
    for (int step = 0;; ++step) {
        const Miss m = miss_of(earth, p, s);
        // A reduced length of 0 is B at a point conjugate to A, where
        // many geodesics come together.
        if (!(s.m12 != 0) || !std::isfinite(s.m12))
            return false;
        const Step next_step = newton_step(m, s);
        if (step > 0) {
            const double next = foreseen_miss(s, before, m.size);
            const bool last = settled(m, s, next);
            if (last || m.size < close_enough_m) {
                if (!(arc < reach.arc))
                    return false;
                found.azimuth = s.azimuth;
                found.length = s.length;
                found.heading = s.azi;
                if (last) {
                    found.length += next_step.forward;
                    found.azimuth += next_step.turn / degree;
                    if (!(found.length < round) || !std::isfinite(found.azimuth))
                        return false;
                    found.heading = heading_at_b(earth, p, s, m, next_step, next,
                                                 found.azimuth, found.length);
                }
                return !is_short(p, found);
            }
        }
        if (step == most_steps)
            return false;
        before = s;
        s.length += next_step.forward;
        s.azimuth += next_step.turn / degree;
        if (!(s.length > p.short_m && s.length < round) || !std::isfinite(s.azimuth))
            return false;
        arc = follow(earth, p, s);
    }
}

// Near A's antipode, and again near A once round, the geodesics from A
// cross one another. To the first order in the flattening f those that
// come back near the antipode, after half a round, are straight lines
// there whose envelope (where each meets the next: the points conjugate
// to A) is an astroid with its cusps f pi a cos^2 b from the antipode
// along its parallel and its meridian, b the parametric latitude of A,
// some 67 km at the equator; those that come back near A after a round
// make one twice that size about A. Outside such an astroid two of these
// lines pass through B, inside four: near the antipode the short and the
// long path, or else the short path and three that go the other way
// round, no one of which is the long path; near A the long path and one
// that goes the same way round as the short path and once more, or else
// three that go the other way round and that one, the shortest of the
// three being the long path (the way round a signal sent away from B
// goes). The true envelope lies
// within a few parts in a thousand of the astroid; B within this many
// times its size (on the auxiliary sphere) of the antipode or of A is
// near it, and the lines through B are counted.
constexpr double near_astroid = 1.5;

// B nearer than this many times an astroid's size, where the search from
// the first guess found nothing, is looked for among the lines through B
// as well: far from both the first guess is good.
constexpr double near_enough_to_look = 6;

enum class Near { none, antipode, start };

// Whether B lies nearer A's antipode or A, and how far from it in sizes
// of its astroid. No astroid's size is more than 2 f pi a, and a short
// path's length differs from its angle on the auxiliary sphere times a by
// at most f in proportion: a short path far from 0 and from half round
// the earth is near neither.
Near near_of(const Geodesic &earth, const Pair &p, double &sizes)
{
    const double a = earth.EquatorialRadius(), f = earth.Flattening();
    const double reach = 3 * near_enough_to_look * f * pi * a;
    if (p.short_m > reach && p.short_m < pi * a * (1 - f) - reach) {
        sizes = near_enough_to_look;
        return Near::none;
    }
    double sin_beta_a, cos_beta_a, sin_beta_b, cos_beta_b;
    parametric(earth, std::sin(p.latitude_a * degree), std::cos(p.latitude_a * degree),
               sin_beta_a, cos_beta_a);
    parametric(earth, std::sin(p.latitude_b * degree), std::cos(p.latitude_b * degree),
               sin_beta_b, cos_beta_b);
    const double size = f * pi * cos_beta_a * cos_beta_a;  // radians
    const double d_lon = turn_of(p.longitude_b - p.longitude_a) * degree;
    // B from the antipode, then from A, east and north (radians).
    const double beta_sum = std::atan2(sin_beta_a * cos_beta_b + cos_beta_a * sin_beta_b,
                                       cos_beta_a * cos_beta_b - sin_beta_a * sin_beta_b);
    const double beta_difference = std::atan2(sin_beta_b * cos_beta_a - cos_beta_b * sin_beta_a,
                                              cos_beta_b * cos_beta_a + sin_beta_b * sin_beta_a);
    const double to_antipode = norm(cos_beta_a * (d_lon - std::copysign(pi, d_lon)), beta_sum);
    const double to_start = norm(cos_beta_a * d_lon, beta_difference);
    if (to_antipode < to_start) {
        sizes = to_antipode / size;
        return Near::antipode;
    }
    sizes = to_start / (2 * size);
    return Near::start;
}

// A point on the ellipsoid as a vector from its centre (metres), and the
// unit vectors east and north of the plane that touches it there.
struct Place {
    double x, y, z;
    double east[3], north[3];
};

Place place_of(const Geodesic &earth, double latitude, double longitude)
{
    const double a = earth.EquatorialRadius(), f = earth.Flattening(), e2 = f * (2 - f);
    const double sin_lat = std::sin(latitude * degree), cos_lat = std::cos(latitude * degree);
    const double sin_lon = std::sin(longitude * degree), cos_lon = std::cos(longitude * degree);
    const double n = a / std::sqrt(1 - e2 * sin_lat * sin_lat);
    return {n * cos_lat * cos_lon,
            n * cos_lat * sin_lon,
            n * (1 - e2) * sin_lat,
            {-sin_lon, cos_lon, 0},
            {-sin_lat * cos_lon, -sin_lat * sin_lon, cos_lat}};
}

// One of the geodesics from A that come back near B, followed from the
// arc where they do to the point abeam of B: B's distance to the right of
// it there (metres), which changes with the course at A (radians) as
// minus the reduced length does. Both are taken from the chord to B on
// the plane that touches the ellipsoid at the line's point, which points
// along the geodesic to B there within a few millionths of a radian.
struct Abeam {
    double course, across, slope;
    Search search;
    double arc;
};

Abeam abeam(const Geodesic &earth, const Pair &p, const Place &b, double course,
            double arc_near)
{
    const unsigned caps = Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::AZIMUTH |
                          Geodesic::DISTANCE | Geodesic::DISTANCE_IN |
                          Geodesic::REDUCEDLENGTH | Geodesic::GEODESICSCALE;
    const GeodesicLine line = earth.Line(p.latitude_a, p.longitude_a, course, caps);
    Abeam at;
    at.course = course;
    Search &s = at.search;
    s.azimuth = course;
    double unused, M12;
    at.arc = arc_near;
    line.GenPosition(true, arc_near, caps & ~Geodesic::DISTANCE_IN, s.lat, s.lon, s.azi,
                     s.length, s.m12, M12, s.M21, unused);
    for (int i = 0;; ++i) {
        const Place end = place_of(earth, s.lat, s.lon);
        const double d[3] = {b.x - end.x, b.y - end.y, b.z - end.z};
        const double east = d[0] * end.east[0] + d[1] * end.east[1];
        const double north = d[0] * end.north[0] + d[1] * end.north[1] + d[2] * end.north[2];
        s.sin_azi = std::sin(s.azi * degree);
        s.cos_azi = std::cos(s.azi * degree);
        const double along = north * s.cos_azi + east * s.sin_azi;
        at.across = east * s.cos_azi - north * s.sin_azi;
        if (std::fabs(along) <= 1e-9 * std::fabs(at.across) + 1e-9 || i == 6)
            break;
        s.length += along;
        at.arc = line.GenPosition(false, s.length, caps & ~Geodesic::DISTANCE_IN, s.lat, s.lon,
                                  s.azi, unused, s.m12, M12, s.M21, unused);
    }
    s.sin_lat = std::sin(s.lat * degree);
    s.cos_lat = std::cos(s.lat * degree);
    at.slope = -s.m12;
    return at;
}

// The lines through B among those that come back near it, as the zeros
// of their distance abeam of B over the course at A: from a sample every
// 15 degrees of course, and more between two samples where the distance
// might come to 0 more often than it changes sign there. It does not
// where its slopes at both are of one sign within a factor of four (it
// changes monotonically), nor where its slope could not take it to 0.
// Where samples this close still leave it in doubt, B lies so near a fold
// of the lines (two of them merging) that the count is not sure.
constexpr int samples = 24;
constexpr double finest_course = 1e-10;  // radians
constexpr int most_lines = 4;

struct Lines {
    int count = 0;
    bool sure = true;
    Abeam low[most_lines], high[most_lines];  // about each zero
};

bool monotonic(const Abeam &x, const Abeam &y)
{
    if (!(x.slope * y.slope > 0))
        return false;
    const double r = x.slope / y.slope;
    return r <= 4 && r >= 0.25;
}

void zeros_between(const Geodesic &earth, const Pair &p, const Place &b, const Abeam &x,
                   const Abeam &y, Lines &lines)
{
    const double h = (y.course - x.course) * degree;
    const bool change = (x.across < 0) != (y.across < 0);
    const double steepest = std::fmax(std::fabs(x.slope), std::fabs(y.slope)) +
                            std::fabs(y.slope - x.slope);
    const bool apart = !change && std::fabs(x.across) + std::fabs(y.across) > 2 * steepest * h;
    if (apart)
        return;
    if (monotonic(x, y) || h < finest_course) {
        if (!monotonic(x, y) && !change)
            lines.sure = false;
        if (change) {
            if (lines.count < most_lines) {
                lines.low[lines.count] = x;
                lines.high[lines.count] = y;
            }
            ++lines.count;
        }
        return;
    }
    const Abeam mid = abeam(earth, p, b, (x.course + y.course) / 2, (x.arc + y.arc) / 2);
    zeros_between(earth, p, b, x, mid, lines);
    zeros_between(earth, p, b, mid, y, lines);
}

Lines lines_through(const Geodesic &earth, const Pair &p, const Place &b, double arc_near)
{
    Lines lines;
    const Abeam first = abeam(earth, p, b, 0, arc_near);
    Abeam x = first;
    for (int k = 1; k <= samples; ++k) {
        Abeam y = k < samples ? abeam(earth, p, b, 360.0 * k / samples, arc_near) : first;
        if (k == samples)
            y.course = 360;
        zeros_between(earth, p, b, x, y, lines);
        x = y;
    }
    return lines;
}

// The course at A of the line through B between two samples about one
// zero: Newton's method on the distance abeam, kept between them.
Abeam line_through(const Geodesic &earth, const Pair &p, const Place &b, Abeam low, Abeam high)
{
    Abeam best = std::fabs(low.across) < std::fabs(high.across) ? low : high;
    for (int i = 0; i < 60 && std::fabs(best.across) > 1e-7; ++i) {
        double course = best.course - best.across / best.slope / degree;
        if (!(course > low.course && course < high.course))
            course = (low.course + high.course) / 2;
        const Abeam at = abeam(earth, p, b, course, best.arc);
        ((at.across < 0) == (low.across < 0) ? low : high) = at;
        best = at;
        if (high.course - low.course < 1e-13)
            break;
    }
    return best;
}

// Where B lies near A's antipode or near A: the starts for Newton's
// method on the long path, from the lines through B, and how many (0
// where there is none to start from). Near the antipode it is one line,
// the other than the short path, and none where three go the other way
// round (inside the astroid there the short path is not the one shortest
// path either). Near A the long path comes to B before it has gone once
// round: one line outside the astroid about A, and inside it three, of
// which the caller takes the shortest.
constexpr int most_starts = 3;

int starts_near(const Geodesic &earth, const Pair &p, Near near, Search (&starts)[most_starts])
{
    const double arc_near = near == Near::antipode ? 180.0 : 360.0;
    const Place b = place_of(earth, p.latitude_b, p.longitude_b);
    const Lines lines = lines_through(earth, p, b, arc_near);
    if (!lines.sure || (lines.count != 2 && (near == Near::antipode || lines.count != 4)))
        return 0;
    Abeam found[most_lines];
    for (int i = 0; i < lines.count; ++i)
        found[i] = line_through(earth, p, b, lines.low[i], lines.high[i]);
    if (near == Near::antipode) {
        // One is the short path: the other is the long one.
        const double off0 = std::fabs(turn_of(found[0].course - p.azi1));
        const double off1 = std::fabs(turn_of(found[1].course - p.azi1));
        starts[0] = found[off0 < off1 ? 1 : 0].search;
        return 1;
    }
    if (lines.count == 2) {
        // The long path comes to B before it has gone once round.
        if ((found[0].arc < 360.0) == (found[1].arc < 360.0))
            return 0;
        starts[0] = found[found[0].arc < 360.0 ? 0 : 1].search;
        return 1;
    }
    // Inside the astroid the arcs of all four lie within the flattening
    // of a round, and on the equator they do not tell: the one that goes
    // the same way round as the short path, and once more, is the one
    // that leaves A nearest the short path's course.
    int same = 0;
    for (int i = 1; i < lines.count; ++i)
        if (std::fabs(turn_of(found[i].course - p.azi1)) <
            std::fabs(turn_of(found[same].course - p.azi1)))
            same = i;
    int count = 0;
    for (int i = 0; i < lines.count; ++i)
        if (i != same)
            starts[count++] = found[i].search;
    return count;
}

// Two long paths found from starts of their own whose lengths differ by
// no more than this (metres), as two mirror images of each other do
// (B on A's parallel at the equator, or on A's meridian), tie.
constexpr double tie_m = 1e-4;

// Whether `x` is taken before `y` as the long path: the shorter, and of
// two that tie, the one that leaves A the more northwards, and of two as
// northwards the more eastwards: of two mirror images about the equator
// the one that leaves northwards, of two about A's meridian the one that
// leaves eastwards.
bool before(const Found &x, const Found &y)
{
    if (std::fabs(x.length - y.length) > tie_m)
        return x.length < y.length;
    const double north_x = std::cos(x.azimuth * degree), north_y = std::cos(y.azimuth * degree);
    if (std::fabs(north_x - north_y) > 1e-9)
        return north_x > north_y;
    return std::sin(x.azimuth * degree) > std::sin(y.azimuth * degree);
}

// The long path where B lies near A's antipode or near A: of the lines
// from the starts there, the one `before` takes first; false where there
// is no start, or a line from one comes to no path.
bool long_path_near(const Geodesic &earth, const Pair &p, Near near, Found &found)
{
    Search starts[most_starts];
    const int count = starts_near(earth, p, near, starts);
    const Reach reach = count > 1 ? about_once_round : once_round;
    for (int i = 0; i < count; ++i) {
        Found f;
        if (!newton(earth, p, starts[i], f, reach))
            return false;
        if (i == 0 || before(f, found))
            found = f;
    }
    return count > 0;
}

}  // namespace

bool wgs84_paths(double longitude_a, double latitude_a, double longitude_b, double latitude_b,
                 double &distance_km, double &bearing_ab, double &bearing_ba, double &long_km,
                 double &long_ab, double &long_ba)
{
    const Geodesic &earth = Geodesic::WGS84();
    Pair p;
    p.latitude_a = latitude_a;
    p.longitude_a = longitude_a;
    p.latitude_b = latitude_b;
    p.longitude_b = longitude_b;
    double short_M12, unused;
    earth.GenInverse(latitude_a, longitude_a, latitude_b, longitude_b,
                     Geodesic::DISTANCE | Geodesic::AZIMUTH | Geodesic::REDUCEDLENGTH |
                         Geodesic::GEODESICSCALE,
                     p.short_m, p.azi1, p.azi2, p.short_m12, short_M12, p.short_M21, unused);
    distance_km = p.short_m / 1000.0;
    bearing_ab = course_of(p.azi1);
    // azi2 is the heading on arrival at B; the course from B to A is its
    // reverse.
    bearing_ba = course_of(p.azi2 + 180.0);
    // From A back to A the geodesics of every course come together.
    if (!(p.short_m > 0))
        return false;

    double sizes = 0;
    const Near near = near_of(earth, p, sizes);
    Found found;
    if (sizes < near_astroid) {
        if (!long_path_near(earth, p, near, found))
            return false;
    } else if (!newton(earth, p, first_guess(earth, p), found)) {
        if (!(sizes < near_enough_to_look) || !long_path_near(earth, p, near, found))
            return false;
    }
    long_km = found.length / 1000.0;
    long_ab = course_of(found.azimuth);
    long_ba = course_of(found.heading + 180.0);
    return true;
}

}  // namespace geo
