// The sun's days as geo gives them, one a line, for sun_test.py to hold
// against its astronomical reference: each line of standard input is
// "LATITUDE LONGITUDE YYYY-MM-DD", each line of standard output the state
// (0 normal, 1 polar day, 2 polar night, 3 white night, 4 and 5 a white
// night's first and last days, 6 and 7 a polar day's), then dawn,
// sunrise, noon, sunset and dusk in minutes from 00:00 UTC of the date
// ("-" where the event does not happen) and the highest altitude.
//
// With the word "pairs", each line is "LATITUDE LONGITUDE LATITUDE
// LONGITUDE YYYY-MM-DD", and each answer the count of the stretches of
// greyline the two share that date, then each one's start and end.
#include <cstdio>
#include <cstring>

#include "geo/geo.hpp"

namespace {

int pairs()
{
    double lat_a, lon_a, lat_b, lon_b;
    int year, month, day;
    while (std::scanf("%lf %lf %lf %lf %d-%d-%d", &lat_a, &lon_a, &lat_b, &lon_b, &year, &month,
                      &day) == 7) {
        const geo::SharedTwilight shared =
            geo::shared_twilight(year, month, day, lat_a, lon_a, lat_b, lon_b);
        std::printf("%d", shared.count);
        for (int i = 0; i < shared.count; ++i)
            std::printf(" %.4f %.4f", shared.stretch[i].start, shared.stretch[i].end);
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "pairs") == 0)
        return pairs();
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
