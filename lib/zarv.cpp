// The C API: each function answers as the command's JSON answer does,
// through the same functions of the answer layer and of geo, and turns
// its faults into the ZARV_E codes.
//
// What it reaches holds no mutable state: the answers are plain values on
// the caller's stack; the one table built on first use, of the long path
// on WGS84 (geo/ellipsoid.cpp), is a function-local static, built once
// under the guard C++ gives such statics and never written after, and so
// is GeographicLib's WGS84 ellipsoid. The cache of numbers' texts of
// text/numbers.cpp, which the formats write through, is not part of the
// library: it writes no text.
#include "lib/zarv.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "cli/answer/answer.hpp"
#include "cli/answer/earth.hpp"
#include "cli/answer/sun.hpp"
#include "geo/geo.hpp"
#include "geo/iaru.hpp"
#include "text/position.hpp"

namespace {

// A locator's text as the command takes a word: every length, either case.
bool station_of(const char *text, zarv::Station &station)
{
    zarv::answer_station(text, zarv::every_length, station);
    return station.error == zarv::Error::none;
}

bool locator_length(int length)
{
    return length >= geo::min_locator_length && length <= geo::max_locator_length &&
           length % 2 == 0;
}

int encoded_code(geo::Encoded encoded)
{
    switch (encoded) {
    case geo::Encoded::ok:
        return ZARV_OK;
    case geo::Encoded::bad_latitude:
        return ZARV_ELATITUDE;
    case geo::Encoded::bad_longitude:
        return ZARV_ELONGITUDE;
    case geo::Encoded::bad_precision:
        break;
    }
    return ZARV_EINVAL;
}

// The earth of --earth: its kind, and a sphere's radius within the range
// --earth=RADIUS takes.
bool earth_of(const zarv_earth *given, zarv::Earth &earth)
{
    if (given == nullptr) {
        earth = {zarv::Earth::zarv_sphere, 0};
        return true;
    }
    switch (given->kind) {
    case 0:
        earth = {zarv::Earth::zarv_sphere, 0};
        return true;
    case 1:
        if (!(given->radius_km >= ZARV_SMALLEST_RADIUS_KM &&
              given->radius_km <= ZARV_LARGEST_RADIUS_KM))
            return false;
        earth = {zarv::Earth::sphere, given->radius_km};
        return true;
    case 2:
        earth = {zarv::Earth::wgs84, 0};
        return true;
    default:
        return false;
    }
}

// An event of the sun's day in whole minutes from 00:00 UTC of the date,
// as the JSON answer writes its time.
double minutes_of(const zarv::SunTime &time)
{
    return static_cast<double>(time.day_offset * geo::minutes_per_day + time.minute);
}

}  // namespace

extern "C" {

const char *zarv_version(void)
{
    return ZARV_VERSION;
}

const char *zarv_strerror(int code)
{
    switch (code) {
    case ZARV_OK:
        return "no error";
    case ZARV_EINVAL:
        return "an argument is null or out of its range";
    case ZARV_ELOCATOR:
        return "invalid locator";
    case ZARV_EPOSITION:
        return "no position";
    case ZARV_ELATITUDE:
        return "invalid latitude";
    case ZARV_ELONGITUDE:
        return "invalid longitude";
    case ZARV_ESAME:
        return "both ends are one place";
    case ZARV_EDATE:
        return "a date that is no day from 1901 to 2099";
    default:
        return "unknown error";
    }
}

int zarv_decode(const char *locator, double *latitude, double *longitude)
{
    if (locator == nullptr || latitude == nullptr || longitude == nullptr)
        return ZARV_EINVAL;
    zarv::Station station;
    if (!station_of(locator, station))
        return ZARV_ELOCATOR;
    *latitude = station.area.latitude;
    *longitude = station.area.longitude;
    return ZARV_OK;
}

int zarv_area(const char *locator, struct zarv_area *out)
{
    if (locator == nullptr || out == nullptr)
        return ZARV_EINVAL;
    zarv::Station station;
    if (!station_of(locator, station))
        return ZARV_ELOCATOR;
    const geo::Area &a = station.area;
    *out = {a.latitude, a.longitude, a.south, a.north, a.west, a.east};
    return ZARV_OK;
}

int zarv_encode(double latitude, double longitude, int length, char *out)
{
    if (out == nullptr || !locator_length(length))
        return ZARV_EINVAL;
    char locator[geo::max_locator_length + 1];
    const int code = encoded_code(geo::locator_at(latitude, longitude, length, locator));
    if (code == ZARV_OK)
        std::memcpy(out, locator, static_cast<size_t>(length) + 1);
    return code;
}

int zarv_locate(const char *position, int length, char *out)
{
    if (position == nullptr || out == nullptr || !locator_length(length))
        return ZARV_EINVAL;
    // The text is one word, as a command line's quoted position is.
    const std::string_view word(position);
    zarv::AngleWords angles[2];
    if (!zarv::split_position(&word, 1, angles))
        return ZARV_EPOSITION;
    zarv::Position answer;
    zarv::answer_position(&word, 1, length, answer);
    switch (answer.error) {
    case zarv::Error::none:
        std::memcpy(out, answer.locator, static_cast<size_t>(length) + 1);
        return ZARV_OK;
    case zarv::Error::invalid_latitude:
        return ZARV_ELATITUDE;
    default:
        return ZARV_ELONGITUDE;
    }
}

zarv_earth zarv_earth_default(void)
{
    return {0, 0};
}

zarv_earth zarv_earth_sphere(double radius_km)
{
    return {1, radius_km};
}

zarv_earth zarv_earth_wgs84(void)
{
    return {2, 0};
}

int zarv_path(const char *a, const char *b, const zarv_earth *earth, struct zarv_path *out)
{
    zarv::Earth on;
    if (a == nullptr || b == nullptr || out == nullptr || !earth_of(earth, on))
        return ZARV_EINVAL;
    zarv::Station station_a, station_b;
    if (!station_of(a, station_a) || !station_of(b, station_b))
        return ZARV_ELOCATOR;
    const geo::Area &area_a = station_a.area, &area_b = station_b.area;
    zarv::Path path;
    zarv::measure(geo::site(area_a.longitude, area_a.latitude),
                  geo::site(area_b.longitude, area_b.latitude),
                  std::strcmp(station_a.locator, station_b.locator) == 0, on, 1.0, path);
    const bool courses = zarv::courses_defined(path);
    const bool long_courses = zarv::long_courses_defined(path);
    // Cleared whole, the padding too, so that two answers compare as bytes.
    std::memset(out, 0, sizeof *out);
    out->distance_km = path.distance;
    out->has_bearings = courses;
    if (courses) {
        out->bearing_ab = path.bearing_ab;
        out->bearing_ba = path.bearing_ba;
    }
    out->has_long_path = path.long_defined;
    if (path.long_defined)
        out->long_path_distance_km = path.long_distance;
    out->has_long_path_bearings = long_courses;
    if (long_courses) {
        out->long_path_bearing_ab = path.long_bearing_ab;
        out->long_path_bearing_ba = path.long_bearing_ba;
    }
    return ZARV_OK;
}

int zarv_points(const char *a, const char *b, int rule, int multiplier, long *points,
                double *km)
{
    if (a == nullptr || b == nullptr || points == nullptr || km == nullptr ||
        rule < ZARV_RULE_IARU || rule > ZARV_RULE_ROUND || multiplier < 1 ||
        multiplier > ZARV_MOST_MULTIPLIER)
        return ZARV_EINVAL;
    // A square or a subsquare: a longer locator counts by its first six
    // characters, as a log's GRIDSQUARE does.
    geo::IaruCentre centres[2];
    const char *texts[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        zarv::Station station;
        if (!station_of(texts[i], station))
            return ZARV_ELOCATOR;
        const size_t length = std::strlen(station.locator);
        if (length < 4 || !geo::iaru_centre(station.locator, length >= 6 ? 6 : 4, centres[i]))
            return ZARV_ELOCATOR;
    }
    const geo::IaruDistance distance = geo::iaru_distance(centres[0], centres[1]);
    static_assert(ZARV_RULE_IARU == static_cast<int>(geo::PointRule::iaru) &&
                  ZARV_RULE_TRUNCATE == static_cast<int>(geo::PointRule::truncate) &&
                  ZARV_RULE_COMMENCED == static_cast<int>(geo::PointRule::commenced) &&
                  ZARV_RULE_ROUND == static_cast<int>(geo::PointRule::round));
    *points = geo::iaru_points(distance, static_cast<geo::PointRule>(rule), multiplier);
    *km = distance.km;
    return ZARV_OK;
}

int zarv_sun(const char *locator, int year, int month, int day, zarv_sun_day *out)
{
    if (locator == nullptr || out == nullptr)
        return ZARV_EINVAL;
    zarv::Station station;
    if (!station_of(locator, station))
        return ZARV_ELOCATOR;
    const zarv::Date date = {year, month, day};
    if (!zarv::sun_date_valid(date))
        return ZARV_EDATE;
    zarv::SunAnswer answer;
    zarv::answer_sun(station.area.latitude, station.area.longitude, date, answer);
    const zarv::SunPlace &p = answer.a;
    std::memset(out, 0, sizeof *out);
    out->state = zarv::sun_state_name(p.state);
    out->has_dawn = p.dawn.has;
    out->has_sunrise = p.sunrise.has;
    out->has_sunset = p.sunset.has;
    out->has_dusk = p.dusk.has;
    out->dawn = p.dawn.has ? minutes_of(p.dawn) : 0;
    out->sunrise = p.sunrise.has ? minutes_of(p.sunrise) : 0;
    out->noon = minutes_of(p.noon);
    out->sunset = p.sunset.has ? minutes_of(p.sunset) : 0;
    out->dusk = p.dusk.has ? minutes_of(p.dusk) : 0;
    out->max_altitude = p.max_altitude;
    return ZARV_OK;
}

}  // extern "C"
