// The sun's day as an answer: at one place, or at two with the greyline
// they share, its times rounded to the minute, in UTC, on the date asked
// or a day next to it.
#ifndef ZARV_CLI_ANSWER_SUN_HPP
#define ZARV_CLI_ANSWER_SUN_HPP

#include <ctime>

#include "cli/answer/answer.hpp"
#include "cli/settings.hpp"
#include "geo/geo.hpp"

namespace zarv {

// A time of the answer: its UTC day, and the minute of that day.
struct SunTime {
    bool has = false;  // the event happens
    Date date;
    int minute = 0;  // 0 to 1439
    int day_offset = 0;  // days after the date asked (-1, 0 or 1)
    char iso[iso_time_room] = {};  // as ISO 8601: "2026-12-22T07:58Z"
};

// One station's sun.
struct SunPlace {
    geo::SunDay::State state = geo::SunDay::normal;
    SunTime dawn, sunrise, noon, sunset, dusk;
    double max_altitude = 0;  // to a hundredth of a degree, as the data formats give it
    double highest = 0;       // the same as computed, unrounded
};

// A stretch of shared greyline, and its length in minutes as its ends
// are written.
struct SunStretch {
    SunTime start, end;
    int minutes = 0;
};

struct SunAnswer {
    // What the sun is asked of: one station, two, or a position.
    const Station *station_a = nullptr, *station_b = nullptr;
    const Position *position = nullptr;
    Date date;
    char date_text[date_room] = {};  // "2026-12-22"
    SunPlace a, b;  // b: of a pair only
    int greyline_count = 0;
    SunStretch greyline[geo::SharedTwilight::most];
};

// Whether a date is a day of the Gregorian calendar in the years the
// sun's arithmetic holds for (geo::first_sun_year to geo::last_sun_year).
bool sun_date_valid(Date date);

// The UTC date of an instant; year 0 for one beyond any calendar's.
Date utc_date(std::time_t now);

// The sun at a position, and at two.
void answer_sun(double latitude, double longitude, Date date, SunAnswer &answer);
void answer_sun(double latitude_a, double longitude_a, double latitude_b, double longitude_b,
                Date date, SunAnswer &answer);

// A state's name in the data formats.
inline const char *sun_state_name(geo::SunDay::State state)
{
    switch (state) {
    case geo::SunDay::polar_day:
        return "polar_day";
    case geo::SunDay::polar_night:
        return "polar_night";
    case geo::SunDay::white_night:
        return "white_night";
    case geo::SunDay::white_night_begins:
        return "white_night_begins";
    case geo::SunDay::white_night_ends:
        return "white_night_ends";
    case geo::SunDay::polar_day_begins:
        return "polar_day_begins";
    case geo::SunDay::polar_day_ends:
        return "polar_day_ends";
    default:
        return "normal";
    }
}

}  // namespace zarv

#endif
