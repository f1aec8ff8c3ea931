// One computed answer, the same whatever format writes it: positions,
// edges, distances and courses.
#ifndef ZARV_CLI_ANSWER_HPP
#define ZARV_CLI_ANSWER_HPP

#include <string>
#include <string_view>

#include "geo/geo.hpp"

namespace zarv {

struct Settings;

// One locator as answered.
struct Station {
    std::string input;    // the word as given (for "-", OWNZARV as read)
    std::string locator;  // the same upper-cased: a..z only
    bool valid = false;   // `area` holds its area
    geo::Area area{};
};

// Two locators, A and B. When A is not valid B is not looked at.
struct Pair {
    Station a, b;
    bool same = false;  // both valid and the same locator
    // In the unit of the settings; when `same` the courses are undefined.
    double distance = 0, bearing_ab = 0, bearing_ba = 0;
    double long_distance = 0, long_bearing_ab = 0, long_bearing_ba = 0;
};

// A position, written as two decimal texts, and the locator that holds it.
struct Position {
    std::string latitude_input, longitude_input;  // as given
    int invalid = 0;  // 0: valid; 1: the latitude is not, 2: the longitude
    double latitude = 0, longitude = 0;  // the doubles the texts read as
    char locator[geo::max_locator_length + 1] = {};
};

// Words may hold any byte; one with a NUL byte is never valid.

// Answers one word: upper-cases and decodes it. `six_only` accepts only
// six-character locators, as the classic table does.
void answer_station(std::string_view word, bool six_only, Station &station);

// Answers the first word of a pair, where "-" stands for the home locator
// taken from settings.ownzarv.
void answer_first(std::string_view word, bool six_only, const Settings &settings,
                  Station &station);

// Answers two words, station A by answer_first.
void answer_pair(std::string_view word_a, std::string_view word_b, bool six_only,
                 const Settings &settings, Pair &pair);

// Answers a latitude and a longitude with the locator of settings.precision.
void answer_position(std::string_view latitude, std::string_view longitude,
                     const Settings &settings, Position &position);

}  // namespace zarv

#endif
