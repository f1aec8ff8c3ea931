// Days of the proleptic Gregorian calendar, counted from 1970-01-01
// (Hinnant's algorithms), and the ISO 8601 texts of a date and of a
// minute of a day in UTC.
#ifndef ZARV_TEXT_CALENDAR_HPP
#define ZARV_TEXT_CALENDAR_HPP

#include <cmath>
#include <cstddef>
#include <cstdio>

namespace zarv {

// A day of the Gregorian calendar.
struct Date {
    int year = 0, month = 0, day = 0;
};

inline long long days_from_civil(Date d)
{
    const long long y = d.year - (d.month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

inline Date civil_from_days(long long z)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    Date date;
    date.year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    date.month = month;
    date.day = day;
    return date;
}

// A time some minutes from 00:00 of a date, rounded to the minute: the
// day it falls on, the minute of that day and how many days that is from
// the date.
struct DayMinute {
    Date date;
    int minute = 0;      // 0 to 1439
    int day_offset = 0;  // days after the date
};

inline DayMinute day_minute(Date date, double minutes)
{
    constexpr long long per_day = 24 * 60;
    const long long total = std::llround(minutes);
    const long long offset = total >= 0 ? total / per_day : -((-total + per_day - 1) / per_day);
    DayMinute t;
    t.day_offset = static_cast<int>(offset);
    t.minute = static_cast<int>(total - offset * per_day);
    t.date = civil_from_days(days_from_civil(date) + offset);
    return t;
}

// Room for the texts below, with their terminators.
constexpr std::size_t date_room = 16, iso_time_room = 24;

// "2026-12-22".
inline void put_date(char (&text)[date_room], Date date)
{
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(date.year) % 10000,
                  static_cast<unsigned>(date.month) % 100, static_cast<unsigned>(date.day) % 100);
}

// "2026-12-22T07:58Z".
inline void put_iso_minute(char (&text)[iso_time_room], const DayMinute &t)
{
    char day[date_room];
    put_date(day, t.date);
    const unsigned minute = static_cast<unsigned>(t.minute) % (24 * 60);
    std::snprintf(text, sizeof text, "%.10sT%02u:%02uZ", day, minute / 60, minute % 60);
}

}  // namespace zarv

#endif
