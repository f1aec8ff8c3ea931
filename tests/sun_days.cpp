// The sun's days as geo gives them, one a line, for sun_test.py to hold
// against its astronomical reference: each line of standard input is
// "LATITUDE LONGITUDE YYYY-MM-DD", each line of standard output the state
// (0 normal, 1 polar day, 2 polar night, 3 white night), then dawn,
// sunrise, noon, sunset and dusk in minutes from 00:00 UTC of the date
// ("-" where the event does not happen) and the highest altitude.
#include <cstdio>

#include "geo/geo.hpp"

int main()
{
    double latitude, longitude;
    int year, month, day;
    while (std::scanf("%lf %lf %d-%d-%d", &latitude, &longitude, &year, &month, &day) == 5) {
        const geo::SunDay d = geo::sun_day(year, month, day, latitude, longitude);
        std::printf("%d", static_cast<int>(d.state));
        for (const geo::SunDay::Event *e : {&d.dawn, &d.sunrise}) {
            if (e->has)
                std::printf(" %.4f", e->minutes);
            else
                std::printf(" -");
        }
        std::printf(" %.4f", d.noon);
        for (const geo::SunDay::Event *e : {&d.sunset, &d.dusk}) {
            if (e->has)
                std::printf(" %.4f", e->minutes);
            else
                std::printf(" -");
        }
        std::printf(" %.5f\n", d.max_altitude);
    }
    return 0;
}
