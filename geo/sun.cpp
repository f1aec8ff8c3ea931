// The sun's place and a day's events at a position, by the expressions of
// NOAA's solar calculator.
#include <algorithm>
#include <cmath>

#include "geo/geo.hpp"

namespace geo {

namespace {

// The sun's declination (degrees) and the equation of time (minutes) at
// an instant, in days from J2000.0.
void sun_place(double days, double &declination, double &equation_of_time)
{
    const double t = days / 36525.0;  // Julian centuries
    const double mean_longitude =
        std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360.0);
    const double anomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double m = anomaly * degree;
    const double centre = std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                          std::sin(2 * m) * (0.019993 - 0.000101 * t) +
                          std::sin(3 * m) * 0.000289;
    const double omega = (125.04 - 1934.136 * t) * degree;
    const double apparent = (mean_longitude + centre - 0.00569 - 0.00478 * std::sin(omega)) * degree;
    const double mean_obliquity =
        23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double obliquity = (mean_obliquity + 0.00256 * std::cos(omega)) * degree;
    declination = std::asin(std::sin(obliquity) * std::sin(apparent)) / degree;
    const double y = std::tan(obliquity / 2) * std::tan(obliquity / 2);
    const double l = mean_longitude * degree;
    equation_of_time =
        4.0 / degree *
        (y * std::sin(2 * l) - 2 * eccentricity * std::sin(m) +
         4 * eccentricity * y * std::sin(m) * std::cos(2 * l) - 0.5 * y * y * std::sin(4 * l) -
         1.25 * eccentricity * eccentricity * std::sin(2 * m));
}

// The sun's parallax on the horizon: 8.794 seconds of arc.
constexpr double parallax = 8.794 / 3600.0;

// The cosine of the sun's zenith distance, as seen from the earth's
// centre, for the sun of `declination` and `equation_of_time` at a
// position, `minutes` after 00:00 UTC of some day.
double cos_zenith_of(double latitude, double longitude, double minutes, double declination,
                     double equation_of_time)
{
    const double solar = minutes + equation_of_time + 4.0 * longitude;
    const double hour_angle = (solar / 4.0 - 180.0) * degree;
    const double phi = latitude * degree, delta = declination * degree;
    const double cos_zenith = std::sin(phi) * std::sin(delta) +
                              std::cos(phi) * std::cos(delta) * std::cos(hour_angle);
    return std::fmax(-1.0, std::fmin(1.0, cos_zenith));
}

// The altitude of that sun.
double altitude_of(double latitude, double longitude, double minutes, double declination,
                   double equation_of_time)
{
    const double cos_zenith =
        cos_zenith_of(latitude, longitude, minutes, declination, equation_of_time);
    // As seen from the earth's surface, not its centre: lower by the
    // sun's parallax. Near a pole, where the sun's altitude is its slowly
    // turning declination, that is several minutes of time.
    const double altitude = 90.0 - std::acos(cos_zenith) / degree;
    return altitude - parallax * std::cos(altitude * degree);
}

// The sun's place through one day of a position, from its places at three
// times a half day apart: declination and equation of time move so
// smoothly that a parabola through them is good to a millionth of a
// degree, and each time asked costs no more than the altitude.
struct Track {
    double start, first;  // the date's 00:00 (days from J2000.0); the first time (minutes)
    double declination[3], equation_of_time[3];

    Track(double start_, double first_) : start(start_), first(first_)
    {
        for (int i = 0; i < 3; ++i)
            sun_place(start + (first + 720.0 * i) / minutes_per_day, declination[i],
                      equation_of_time[i]);
    }

    static double through(const double (&y)[3], double x)  // x in half days from the first
    {
        return y[0] * (x - 1) * (x - 2) / 2 - y[1] * x * (x - 2) + y[2] * x * (x - 1) / 2;
    }

    void at(double minutes, double &declination_, double &equation_of_time_) const
    {
        const double x = (minutes - first) / 720.0;
        declination_ = through(declination, x);
        equation_of_time_ = through(equation_of_time, x);
    }

    double altitude(double latitude, double longitude, double minutes) const
    {
        double d, e;
        at(minutes, d, e);
        return altitude_of(latitude, longitude, minutes, d, e);
    }

    // The cosine of the zenith distance, which rises and falls with the
    // altitude and is smooth where the sun passes overhead.
    double height(double latitude, double longitude, double minutes) const
    {
        double d, e;
        at(minutes, d, e);
        return cos_zenith_of(latitude, longitude, minutes, d, e);
    }
};

// The minute of the date at which the sun's altitude crosses `level`
// between `low` (where it is below) and `high` (where it is above), by
// halving.
double crossing(const Track &track, double latitude, double longitude, double low, double high,
                double level)
{
    for (int i = 0; i < 32; ++i) {
        const double middle = (low + high) / 2;
        (track.altitude(latitude, longitude, middle) >= level ? high : low) = middle;
    }
    return (low + high) / 2;
}

// The same crossing, on the side of the day's highest (at `top`) that
// `rising` names, found the quick way: the hour angle at which the sun's
// centre is at `level` for its declination at the time guessed, and so
// the time, until that holds still. Where it does not within a few steps
// (the sun grazing the level, near the poles), or leaves the half day, it
// is found by halving.
double event_time(const Track &track, double latitude, double longitude, double noon,
                  double top, double level, bool rising)
{
    // The sun's parallax lowers it: the level of its centre seen from the
    // earth's centre is a little higher.
    const double geocentric = (level + parallax * std::cos(level * degree)) * degree;
    const double phi = latitude * degree;
    double t = noon + (rising ? -360.0 : 360.0);
    for (int step = 0; step < 8; ++step) {
        double declination, equation_of_time;
        track.at(t, declination, equation_of_time);
        const double delta = declination * degree;
        const double cos_h = (std::sin(geocentric) - std::sin(phi) * std::sin(delta)) /
                             (std::cos(phi) * std::cos(delta));
        if (!(cos_h > -1.0 && cos_h < 1.0))
            break;
        const double hour_angle = std::acos(cos_h) / degree;
        const double transit = 720.0 - 4.0 * longitude - equation_of_time;
        // The transit nearest to this day's noon.
        const double near =
            transit + minutes_per_day * std::round((noon - transit) / minutes_per_day);
        const double next = near + (rising ? -4.0 : 4.0) * hour_angle;
        if (std::fabs(next - t) < 1e-4) {
            if (rising ? next >= noon - 720.0 && next <= top : next >= top && next <= noon + 720.0)
                return next;
            break;
        }
        t = next;
    }
    return rising ? crossing(track, latitude, longitude, noon - 720.0, top, level)
                  : crossing(track, latitude, longitude, noon + 720.0, top, level);
}

// The minute between `low` and `high` where the sun is highest, by
// narrowing golden sections: for a stretch in which it climbs, or falls,
// or turns but once.
double top_between(const Track &track, double latitude, double longitude, double low,
                   double high)
{
    const double golden = 0.6180339887498949;
    double a = high - golden * (high - low), b = low + golden * (high - low);
    double at_a = track.height(latitude, longitude, a);
    double at_b = track.height(latitude, longitude, b);
    for (int i = 0; i < 40; ++i) {
        if (at_a < at_b) {
            low = a;
            a = b;
            at_a = at_b;
            b = low + golden * (high - low);
            at_b = track.height(latitude, longitude, b);
        } else {
            high = b;
            b = a;
            at_b = at_a;
            a = high - golden * (high - low);
            at_a = track.height(latitude, longitude, a);
        }
    }
    return (low + high) / 2;
}

// The minute within half a day of noon where the sun is highest. Where
// the earth's turning moves the sun far faster than its declination does
// (all but within a degree or so of a pole), that is within minutes of
// noon, where the cosine of its zenith distance is so nearly a parabola
// that one through three of its values has its top within a ten-millionth
// of a degree of altitude. Nearer a pole the declination may carry the
// sun higher at either end of the day, or to a second top: there the day
// is looked at every quarter hour, and each top seen narrowed.
double highest_minute(const Track &track, double latitude, double longitude, double noon)
{
    const double turning = 0.25 * std::cos(latitude * degree) *
                           std::cos(track.declination[1] * degree);  // degrees a minute
    const double moving = std::fmax(std::fabs(track.declination[1] - track.declination[0]),
                                    std::fabs(track.declination[2] - track.declination[1])) /
                          720.0;
    const auto height = [&](double minutes) { return track.height(latitude, longitude, minutes); };
    if (turning > 20 * moving) {
        // The declination's pull moves the top off noon by less than a
        // twentieth of a radian of hour angle: some twelve minutes.
        const double step = 12.0;
        const double before = height(noon - step), middle = height(noon),
                     after = height(noon + step);
        const double curve = before - 2 * middle + after;
        return curve < 0 ? noon + std::fmax(-step, std::fmin(step, step * (before - after) /
                                                                         (2 * curve)))
                         : noon;
    }
    constexpr int steps = 96;
    double heights[steps + 1];
    for (int i = 0; i <= steps; ++i)
        heights[i] = height(noon - 720.0 + 15.0 * i);
    double best = noon - 720.0, best_height = heights[0];
    for (int i = 0; i <= steps; ++i) {
        const bool top = (i == 0 || heights[i] >= heights[i - 1]) &&
                         (i == steps || heights[i] >= heights[i + 1]);
        if (!top)
            continue;
        const double low = noon - 720.0 + 15.0 * std::max(i - 1, 0);
        const double high = noon - 720.0 + 15.0 * std::min(i + 1, steps);
        const double x = top_between(track, latitude, longitude, low, high);
        for (const double candidate : {x, low, high}) {
            const double h = height(candidate);
            if (h > best_height) {
                best = candidate;
                best_height = h;
            }
        }
    }
    return best;
}

}  // namespace

double sun_altitude(double latitude, double longitude, double days)
{
    double declination, equation_of_time;
    sun_place(days, declination, equation_of_time);
    const double day_start = std::floor(days + 0.5) - 0.5;
    return altitude_of(latitude, longitude, (days - day_start) * minutes_per_day, declination,
                       equation_of_time);
}

double days_from_j2000(int year, int month, int day)
{
    // The Julian day number of the date, less J2000.0's, at 00:00.
    const int a = (14 - month) / 12;
    const long y = year + 4800 - a, m = month + 12 * a - 3;
    const long number = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    return static_cast<double>(number - 2451545) - 0.5;
}

namespace {

// sun_day of the date that begins at `start` (days from J2000.0).
SunDay day_from(double start, double latitude, double longitude)
{
    // Noon: where the true solar time is 12:00, found from the mean one.
    double noon = 720.0 - 4.0 * longitude;
    for (int i = 0; i < 3; ++i) {
        double declination, equation_of_time;
        sun_place(start + noon / minutes_per_day, declination, equation_of_time);
        noon = 720.0 - 4.0 * longitude - equation_of_time;
    }
    const Track track(start, noon - 720.0);
    const auto altitude = [&](double minutes) {
        return track.altitude(latitude, longitude, minutes);
    };
    SunDay d{};
    d.noon = noon;
    const double top = highest_minute(track, latitude, longitude, noon);
    d.max_altitude = altitude(top);
    const double before = altitude(noon - 720.0), after = altitude(noon + 720.0);
    // An event happens where the half day on its side of the highest goes
    // from below its level to above it.
    const auto rising = [&](double level) {
        const bool has = before < level && d.max_altitude >= level;
        return SunDay::Event{
            has, has ? event_time(track, latitude, longitude, noon, top, level, true) : 0.0};
    };
    const auto setting = [&](double level) {
        const bool has = after < level && d.max_altitude >= level;
        return SunDay::Event{
            has, has ? event_time(track, latitude, longitude, noon, top, level, false) : 0.0};
    };
    d.dawn = rising(civil_twilight_altitude);
    d.sunrise = rising(sunrise_altitude);
    d.sunset = setting(sunrise_altitude);
    d.dusk = setting(civil_twilight_altitude);
    if (!d.sunrise.has && !d.sunset.has)
        d.state = d.max_altitude >= sunrise_altitude ? SunDay::polar_day : SunDay::polar_night;
    else if (!d.sunset.has)
        d.state = SunDay::polar_day_begins;
    else if (!d.sunrise.has)
        d.state = SunDay::polar_day_ends;
    else if (!d.dawn.has && !d.dusk.has)
        d.state = SunDay::white_night;
    else if (!d.dusk.has)
        d.state = SunDay::white_night_begins;
    else if (!d.dawn.has)
        d.state = SunDay::white_night_ends;
    else
        d.state = SunDay::normal;
    return d;
}

bool in_twilight(double latitude, double longitude, double days)
{
    const double altitude = sun_altitude(latitude, longitude, days);
    return altitude >= civil_twilight_altitude && altitude <= sunrise_altitude;
}

// Where a station's sun enters or leaves civil twilight within the date
// that begins at `start`, and its ends (0 and 1440): the events of its
// days before, on and after the date, in minutes, sorted. A day's events
// are those of its half days, which meet their neighbours' within
// seconds, so a crossing may come twice; between any two it is one thing.
int twilight_edges(double start, double latitude, double longitude, double *edges)
{
    int n = 0;
    edges[n++] = 0;
    edges[n++] = minutes_per_day;
    for (int k = -1; k <= 1; ++k) {
        const SunDay d = day_from(start + k, latitude, longitude);
        for (const SunDay::Event &e : {d.dawn, d.sunrise, d.sunset, d.dusk}) {
            const double minutes = e.minutes + minutes_per_day * k;
            if (e.has && minutes > 0 && minutes < minutes_per_day)
                edges[n++] = minutes;
        }
    }
    std::sort(edges, edges + n);
    return n;
}

}  // namespace

SunDay sun_day(int year, int month, int day, double latitude, double longitude)
{
    return day_from(days_from_j2000(year, month, day), latitude, longitude);
}

SharedTwilight shared_twilight(int year, int month, int day, double latitude_a,
                               double longitude_a, double latitude_b, double longitude_b)
{
    const double start = days_from_j2000(year, month, day);
    double edges[2 * 14];
    int n = twilight_edges(start, latitude_a, longitude_a, edges);
    n += twilight_edges(start, latitude_b, longitude_b, edges + n);
    std::sort(edges, edges + n);
    // Between two edges both stations are in twilight or not: as they are
    // halfway between. Touching stretches are one.
    SharedTwilight shared{};
    for (int i = 0; i + 1 < n; ++i) {
        const double from = edges[i], to = edges[i + 1];
        if (!(to > from))
            continue;
        const double middle = start + (from + to) / 2 / minutes_per_day;
        if (!in_twilight(latitude_a, longitude_a, middle) ||
            !in_twilight(latitude_b, longitude_b, middle))
            continue;
        SunStretch *last = shared.count > 0 ? &shared.stretch[shared.count - 1] : nullptr;
        if (last != nullptr && last->end == from)
            last->end = to;
        else if (shared.count < SharedTwilight::most)
            shared.stretch[shared.count++] = {from, to};
    }
    return shared;
}

}  // namespace geo
