// The squares within a distance of a place (--within), as an answer:
// every square of one locator length whose nearest point lies within the
// distance of a locator's centre or of a position, nearest first, each
// with its nearest distance and the distance and course to its centre.
#ifndef ZARV_CLI_ANSWER_SQUARES_HPP
#define ZARV_CLI_ANSWER_SQUARES_HPP

#include "cli/answer/answer.hpp"
#include "geo/geo.hpp"

namespace zarv {

// The place the squares are around, and how far they reach.
struct WithinCentre {
    // What was given: a locator, or a position (--locate).
    const Station *station = nullptr;
    const Position *position = nullptr;
    double latitude = 0, longitude = 0;
    double distance = 0;  // in the unit of the settings
    int length = 4;       // of the squares' locators
};

// One square of the answer.
struct WithinSquare {
    char locator[geo::max_locator_length + 1] = {};
    geo::Area area{};
    double nearest = 0;  // to its nearest point, in the unit of the settings
    double centre = 0;   // to its centre, the same
    bool has_bearing = false;  // not where the centre is the place itself, or opposite it
    double bearing = 0;        // the course to its centre
};

}  // namespace zarv

#endif
