#include "cli/answer/sun.hpp"

#include <cmath>

namespace zarv {

namespace {

// A time `minutes` from 00:00 UTC of `date`, rounded to the minute.
SunTime time_of(Date date, double minutes)
{
    const DayMinute at = day_minute(date, minutes);
    SunTime t;
    t.has = true;
    t.day_offset = at.day_offset;
    t.minute = at.minute;
    t.date = at.date;
    put_iso_minute(t.iso, at);
    return t;
}

SunTime event(Date date, const geo::SunDay::Event &e)
{
    return e.has ? time_of(date, e.minutes) : SunTime{};
}

void place(double latitude, double longitude, Date date, SunPlace &p)
{
    const geo::SunDay d = geo::sun_day(date.year, date.month, date.day, latitude, longitude);
    p.state = d.state;
    p.dawn = event(date, d.dawn);
    p.sunrise = event(date, d.sunrise);
    // Noon has no `has` to test: it is given a time even on a day without sunrise or sunset.
    p.noon = time_of(date, d.noon);
    p.sunset = event(date, d.sunset);
    p.dusk = event(date, d.dusk);
    // To a hundredth of a degree, as far as the sun's place is good, so
    // that no platform's last digit shows; never -0.
    const double altitude = std::round(d.max_altitude * 100) / 100;
    p.max_altitude = altitude == 0 ? 0 : altitude;
    p.highest = d.max_altitude;
}

}  // namespace

bool sun_date_valid(Date date)
{
    // From 1901 to 2099 every fourth year is a leap year.
    static_assert(geo::first_sun_year > 1900 && geo::last_sun_year < 2100);
    const int year = date.year, month = date.month;
    if (year < geo::first_sun_year || year > geo::last_sun_year || month < 1 || month > 12)
        return false;
    const int days[] = {31, year % 4 == 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return date.day >= 1 && date.day <= days[month - 1];
}

Date utc_date(std::time_t now)
{
    // Far beyond any calendar's years, a clock gives no day.
    const long long seconds = static_cast<long long>(now);
    // The bound also keeps the year within an int.
    if (seconds > (1LL << 50) || seconds < -(1LL << 50))
        return {};
    // Rounds down, so one second before 1970 is day -1, 1969-12-31.
    const long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    return civil_from_days(days);
}

void answer_sun(double latitude, double longitude, Date date, SunAnswer &answer)
{
    answer.date = date;
    put_date(answer.date_text, date);
    place(latitude, longitude, date, answer.a);
}

void answer_sun(double latitude_a, double longitude_a, double latitude_b, double longitude_b,
                Date date, SunAnswer &answer)
{
    answer_sun(latitude_a, longitude_a, date, answer);
    place(latitude_b, longitude_b, date, answer.b);
    const geo::SharedTwilight shared = geo::shared_twilight(
        date.year, date.month, date.day, latitude_a, longitude_a, latitude_b, longitude_b);
    answer.greyline_count = 0;
    for (int i = 0; i < shared.count; ++i) {
        // The slot is filled before it is known to count; a stretch that is dropped leaves the
        // count alone and the next one overwrites it.
        SunStretch &s = answer.greyline[answer.greyline_count];
        s.start = time_of(date, shared.stretch[i].start);
        s.end = time_of(date, shared.stretch[i].end);
        // Taken between the rounded ends, to agree with the times shown: 10.4 to 12.6 is written
        // as 10 to 13 and lasts 3 minutes, not 2.
        s.minutes = static_cast<int>(std::llround(shared.stretch[i].end) -
                                     std::llround(shared.stretch[i].start));
        // A stretch of less than half a minute is none, as it is written.
        if (s.minutes > 0)
            ++answer.greyline_count;
    }
}

}  // namespace zarv
