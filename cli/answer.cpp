/*
 * Turns the words of a command into answers: a word into an upper-cased locator and its area, two
 * words into distances and courses both ways round the globe, two angle texts into a locator.
 * answer_pair resolves its first word through answer_first, its second through answer_station, and
 * stops at the first invalid one. Results are written into the caller's structs, and fields not
 * reached keep what they held.
 */
#include "cli/answer.hpp"

#include <cstring>

#include "cli/command.hpp"
#include "cli/settings.hpp"

namespace zarv {

namespace {

// The decoders take C strings, which end at the first NUL: without this test "IO91", a NUL and
// more bytes would pass as IO91.
bool holds_nul(const std::string &text)
{
    return text.find('\0') != std::string::npos;
}

}  // namespace

void answer_station(std::string_view word, bool six_only, Station &station)
{
    station.input.assign(word);
    station.locator = upper_case(word);
    // With six_only a locator such as IO91 still decodes but stays invalid, so `area` counts only
    // when `valid` is set.
    station.valid = !holds_nul(station.locator) &&
                    geo::decode_area(station.locator.c_str(), station.area) == 0 &&
                    (!six_only || station.locator.size() == 6);
}

void answer_first(std::string_view word, bool six_only, const Settings &settings,
                  Station &station)
{
    if (word != "-")
        return answer_station(word, six_only, station);
    // strnlen must not be given a null pointer.
    const char *home = settings.ownzarv != nullptr ? settings.ownzarv : "";
    // A longer home text is cut to home_locator_length bytes, not refused.
    answer_station(std::string_view(home, strnlen(home, home_locator_length)), six_only,
                   station);
}

void answer_pair(std::string_view word_a, std::string_view word_b, bool six_only,
                 const Settings &settings, Pair &pair)
{
    answer_first(word_a, six_only, settings, pair.a);
    if (!pair.a.valid)
        return;
    answer_station(word_b, six_only, pair.b);
    if (!pair.b.valid)
        return;

    pair.same = pair.a.locator == pair.b.locator;
    const geo::Area &a = pair.a.area, &b = pair.b.area;
    // These starting values are the answer for one locator twice: no distance, and the whole
    // circumference the long way.
    double km = 0, long_km = geo::earth_circumference_km;
    if (!pair.same) {
        geo::great_circle(a.longitude, a.latitude, b.longitude, b.latitude, km,
                          pair.bearing_ab, pair.bearing_ba);
        // Works from the short path's length and courses, so it has to follow great_circle.
        geo::long_path(km, pair.bearing_ab, pair.bearing_ba, long_km,
                       pair.long_bearing_ab, pair.long_bearing_ba);
    }
    // unit->km is the length of one unit in kilometres: with 1.852, 185.2 km becomes 100.
    pair.distance = km / settings.unit->km;
    pair.long_distance = long_km / settings.unit->km;
}

void answer_position(std::string_view latitude, std::string_view longitude,
                     const Settings &settings, Position &position)
{
    position.latitude_input.assign(latitude);
    position.longitude_input.assign(longitude);
    // The latitude is tested first, so when both texts hold a NUL the answer is 1.
    if (holds_nul(position.latitude_input)) {
        position.invalid = 1;
        return;
    }
    if (holds_nul(position.longitude_input)) {
        position.invalid = 2;
        return;
    }
    position.invalid = geo::encode_locator(position.latitude_input.c_str(),
                                           position.longitude_input.c_str(),
                                           settings.precision, position.locator,
                                           position.latitude, position.longitude);
}

}  // namespace zarv
