// One computed answer, the same whatever format writes it: positions,
// edges, distances and courses.
#ifndef ZARV_CLI_ANSWER_HPP
#define ZARV_CLI_ANSWER_HPP

#include <string>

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

// Answers one word: upper-cases and decodes it. `six_only` accepts only
// six-character locators, as the classic table does.
void answer_station(const char *word, bool six_only, Station &station);

// Answers two words; a first word of "-" stands for the home locator taken
// from settings.ownzarv.
void answer_pair(const char *word_a, const char *word_b, bool six_only,
                 const Settings &settings, Pair &pair);

}  // namespace zarv

#endif
