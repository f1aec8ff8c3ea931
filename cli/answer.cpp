#include "cli/answer.hpp"

#include <cstring>

#include "cli/command.hpp"
#include "cli/settings.hpp"

namespace zarv {

void answer_station(const char *word, bool six_only, Station &station)
{
    station.input = word;
    station.locator = upper_case(word);
    station.valid = geo::decode_area(station.locator.c_str(), station.area) == 0 &&
                    (!six_only || station.locator.size() == 6);
}

void answer_pair(const char *word_a, const char *word_b, bool six_only,
                 const Settings &settings, Pair &pair)
{
    if (std::strcmp(word_a, "-") == 0) {
        const char *home = settings.ownzarv != nullptr ? settings.ownzarv : "";
        const std::string given(home, strnlen(home, home_locator_length));
        answer_station(given.c_str(), six_only, pair.a);
    } else {
        answer_station(word_a, six_only, pair.a);
    }
    if (!pair.a.valid)
        return;
    answer_station(word_b, six_only, pair.b);
    if (!pair.b.valid)
        return;

    pair.same = pair.a.locator == pair.b.locator;
    const geo::Area &a = pair.a.area, &b = pair.b.area;
    double km = 0, long_km = geo::earth_circumference_km;
    if (!pair.same) {
        geo::great_circle(a.longitude, a.latitude, b.longitude, b.latitude, km,
                          pair.bearing_ab, pair.bearing_ba);
        geo::long_path(km, pair.bearing_ab, pair.bearing_ba, long_km,
                       pair.long_bearing_ab, pair.long_bearing_ba);
    }
    pair.distance = km / settings.unit->km;
    pair.long_distance = long_km / settings.unit->km;
}

}  // namespace zarv
