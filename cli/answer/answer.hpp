// One computed answer, the same whatever format writes it: positions,
// edges, distances and courses, or why there are none.
#ifndef ZARV_CLI_ANSWER_ANSWER_HPP
#define ZARV_CLI_ANSWER_ANSWER_HPP

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "cli/settings.hpp"
#include "geo/geo.hpp"
#include "text/numbers.hpp"

namespace zarv {

// What the answers of a run are about.
enum class Kind { coordinates, pair, position };

// Why an answer, or one station of it, has no value. How each is worded is
// the format's.
enum class Error {
    none,
    invalid_locator,
    home_unset,         // "-", with OWNZARV unset or empty
    home_invalid,       // "-", with OWNZARV no locator
    not_six,            // a locator, but only six characters are taken
    same_locators,      // a pair of one locator twice, where that is refused
    invalid_latitude,
    invalid_longitude,
    miscount,           // a line of another count of words than the run's
    short_row,          // a row of CSV input without the columns asked for
    unclosed_quote,     // a row of CSV input whose quoted field never closes
};

// Why a latitude or a longitude is refused, where its form says more than
// that it is none: today's decimals out of range or unreadable have no
// reason, and are worded as they always were.
enum class Reason {
    none,
    sixty,               // minutes or seconds of 60 or more
    contradicting_sign,  // a minus sign with N or E
    doubled_sign,        // a minus sign with S or W
    two_latitudes,       // both angles marked N or S: the longitude is missing
    two_longitudes,      // both marked E or W: the latitude is missing
    several_angles,      // the words of more than one angle where one goes
};

// One locator as answered. The views point into the words of the run (or
// into OWNZARV), which outlive the answer.
struct Station {
    std::string_view input;  // the word as given ("-" for the home locator)
    std::string_view text;   // what was decoded: the word, or OWNZARV for "-"
    Error error = Error::none;
    char locator[geo::max_locator_length + 1] = {};  // `text` upper-cased, when valid
    geo::Area area{};
};

// What a pair's answer computes of its two stations.
struct Path {
    bool same = false;       // both valid and the same locator
    bool antipodal = false;  // both valid and their centres exactly opposite
    // In the unit of the settings. The courses are undefined when `same`;
    // when `antipodal` every course is a shortest path, and they are those
    // the arithmetic gives.
    double distance = 0, bearing_ab = 0, bearing_ba = 0;
    double long_distance = 0, long_bearing_ab = 0, long_bearing_ba = 0;
    // Whether the long path is one path, whose length and courses are
    // those above: always on a sphere; on the ellipsoid not where many
    // geodesics tie (one locator twice, or B at or near A's antipode). At
    // exact antipodes its length is the short path's, and it has no
    // courses.
    bool long_defined = true;
};

// Two locators, A and B. When A is not valid B is not looked at, and the
// path is computed only when both are.
struct Pair : Path {
    Station a, b;
};

// Whether a pair's courses name the one direction of its path.
constexpr bool courses_defined(const Path &path)
{
    return !path.same && !path.antipodal;
}

// Whether the long path's courses name the one direction of its path.
constexpr bool long_courses_defined(const Path &path)
{
    return courses_defined(path) && path.long_defined;
}

// The first error of a pair, A before B, and its station; null when none.
inline const Station *first_fault(const Pair &pair)
{
    if (pair.a.error != Error::none)
        return &pair.a;
    return pair.b.error != Error::none ? &pair.b : nullptr;
}

// One column of the grid of subsquares (six-character locators): the
// longitude of its centre, with its text.
struct GridColumn {
    double longitude;
    KeptNumber centre;
};

// One row: the latitude of its centre, with its text, and its sine and
// cosine.
struct GridRow {
    double latitude, sin_latitude, cos_latitude;
    KeptNumber centre;
};

// A station of six characters, by its column and row in the grid, and
// the texts of their edges: the west and east of its column, the south and
// north of its row. They are kept apart from the centres, and an edge
// once for both areas that share it: the tables a pair's path needs then
// fit a core's own cache.
struct GridStation {
    char locator[7];  // upper-cased
    const GridColumn *column;
    const GridRow *row;
    const KeptNumber *west_east, *south_north;  // two each
};

// A pair of six-character locators answered from the grid: the same
// answer as a Pair of them, without the words as typed.
struct GridPair : Path {
    GridStation a, b;
};

// A position, as the words of one give it (text/position.hpp), and the
// locator that holds it.
struct Position {
    // The texts of its angles as given; at a fault, the text at fault is
    // that of the angle it is named for.
    std::string_view latitude_input, longitude_input;
    Error error = Error::none;  // none, invalid_latitude or invalid_longitude
    Reason reason = Reason::none;
    geo::ExactAngle latitude_angle, longitude_angle;  // as read, exactly
    double latitude = 0, longitude = 0;  // the doubles nearest to them
    char locator[geo::max_locator_length + 1] = {};
    // An angle of several pieces (ADIF's Location, "52°31′12″ N"),
    // joined by a blank, where its input is a view of it.
    std::string joined[2];
};

// The locators a run takes: of which lengths, and how much of OWNZARV.
struct Takes {
    bool six_only = false;  // six characters only; otherwise 2, 4, 6, 8 or 10
    bool home_six = false;  // OWNZARV's first six bytes; otherwise all of it, trimmed
};

// Every length, and all of OWNZARV: what the data formats and a log take.
inline constexpr Takes every_length{};

// The home locator, the station's own, as the text of OWNZARV (null:
// unset) gives it: its first six bytes with `first_six` (the table has
// always cut it so without options), all of it otherwise, less the
// blanks and tabs around it.
std::string_view home_locator(const char *ownzarv, bool first_six);

// What is wrong with an answer: the error, and which of its words (0 or
// 1) is at fault, as typed and as decoded.
struct Fault {
    Error error = Error::none;
    int word = -1;            // -1: no word (a miscount)
    std::string_view input;   // the word as typed ("-" for the home locator)
    std::string_view text;    // what was decoded (for "-", the home locator)
    int count = 0, wanted = 0;  // for a miscount: words given and wanted; for a
                                // short row, fields
    Reason reason = Reason::none;  // for a latitude or longitude
};

// The fault of each kind of answer: Error::none when it has a value.
Fault fault_of(const Station &station);
Fault fault_of(const Pair &pair);
Fault fault_of(const Position &position);

// Answers one word: upper-cases and decodes it, a locator of a length
// `takes` takes. Words may hold any byte.
void answer_station(std::string_view word, Takes takes, Station &station);

// Answers the first word of a pair, where "-" stands for the home locator
// taken from settings.ownzarv as `takes` reads it.
void answer_first(std::string_view word, Takes takes, const Settings &settings,
                  Station &station);

// Answers two words as stations, A by answer_first, and whether they are
// one locator (`same`), but measures no path; false when one is not valid.
bool answer_stations(std::string_view word_a, std::string_view word_b, Takes takes,
                     const Settings &settings, Pair &pair);

// Answers two words, station A by answer_first.
void answer_pair(std::string_view word_a, std::string_view word_b, Takes takes,
                 const Settings &settings, Pair &pair);

// Whether two sites are exactly opposite, where every course from one is a
// shortest path to the other. Centres are the doubles nearest to exact
// fractions of a degree, and two that are not opposite differ by far more
// than a rounding: the test on the doubles is exact. The poles are
// opposite whatever their longitudes, which only a position (never a
// centre) can have there.
inline bool opposite(const geo::Site &a, const geo::Site &b)
{
    return a.latitude == -b.latitude &&
           (std::fabs(a.longitude - b.longitude) == 180.0 || std::fabs(a.latitude) == 90.0);
}

// The path between the centres of two sites, on `earth` and in units of
// `unit_km`; `same` when they are one locator.
void measure(const geo::Site &a, const geo::Site &b, bool same, const Earth &earth,
             double unit_km, Path &path);

// The same on the earth and in the unit of the settings.
void measure(const geo::Site &a, const geo::Site &b, bool same, const Settings &settings,
             Path &path);

// Answers the words of one position (`count` of them, at most
// most_position_words, which split_position takes as one) with the
// locator of `precision` characters (2, 4, 6, 8 or 10).
void answer_position(const std::string_view *words, size_t count, int precision,
                     Position &position);

// The same with the locator of settings.precision.
inline void answer_position(const std::string_view *words, size_t count,
                            const Settings &settings, Position &position)
{
    answer_position(words, count, settings.precision, position);
}

}  // namespace zarv

#endif
