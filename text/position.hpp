// Positions as people write and paste them: a latitude and a longitude in
// decimal degrees, or in degrees, minutes and seconds with marks or colons,
// with a sign or a hemisphere letter, as GeographicLib's GeoConvert reads
// them, and ADIF's Location. Each angle is read exactly, as the digits
// typed give it, so that geo decides a cell's edge from the value written,
// never from a rounded double. Knows nothing of the command line.
#ifndef ZARV_TEXT_POSITION_HPP
#define ZARV_TEXT_POSITION_HPP

#include <cstddef>
#include <string_view>

#include "geo/geo.hpp"

namespace zarv {

// The most words one position takes, and the most pieces (parted by
// blanks) its words hold: eight, as in "N 52° 31′ 12″ E 13° 22′ 30″".
constexpr size_t most_position_words = 8;

// The pieces of one angle, in the order written: one word ("52.5N"), the
// pieces of one as a phone or a map site shows it ("52°31′12″" "N", "N"
// "52°" "31.200'"), or ADIF's Location ("N052" "31.250").
struct AngleWords {
    std::string_view words[most_position_words];
    int count = 0;
    bool location = false;  // the two pieces of ADIF's Location
    bool several = false;   // its pieces are those of more than one angle
};

// Splits the words of one position, taken as if joined by blanks, into its
// two angles in the order written. Blanks and tabs part pieces; one comma
// parts the two angles ("52.5,13.4" "52.5, 13.4" "52.52° N, 13.375° E"),
// each then all the pieces on its side. Without a comma the first angle
// is the pieces that make one: ADIF's Location, a hemisphere letter and
// digits then a piece that begins with a digit ("N052 31.250 E013
// 22.500"); or a number's pieces: a hemisphere letter alone in front of
// it, pieces that each begin with a number marked in a later unit than
// the mark the piece before ends with ("52°" "31.200'"), and a letter
// alone after it ("52°31′12″" "N"). The second angle is all the pieces
// after it, read as one, so that a piece too many is named in its error.
// Gives false where the words are no two angles: none, one angle alone
// ("52.5", "N052 31.250"), a comma with nothing on one side, a second
// comma, more than most_position_words pieces. Two words are always a
// position, each an angle as typed where they are no other.
bool split_position(const std::string_view *words, size_t count, AngleWords (&angles)[2]);

// What is wrong with a position's text.
enum class PositionFault {
    none,
    unreadable,          // no angle of any form
    out_of_range,        // a latitude beyond 90 or a longitude beyond 180
    sixty,               // minutes or seconds of 60 or more
    contradicting_sign,  // a minus sign with N or E
    doubled_sign,        // a minus sign with S or W
    two_latitudes,       // both angles marked N or S
    two_longitudes,      // both marked E or W
    several_angles,      // pieces of more than one angle, read as none
};

// A position read. The angles are taken as written, the first the
// latitude, but where a hemisphere letter says otherwise: "E44.4 N33.3",
// "44d24 33d18N". Faults are found in this order: the first angle's form,
// its range, the second's form, two of one kind, the second's range.
struct PositionReading {
    PositionFault fault = PositionFault::none;
    int at = -1;               // the angle at fault, 0 or 1 as written
    bool on_latitude = false;  // the fault is the latitude's, else the longitude's
    int latitude_at = 0;       // which angle, as written, is the latitude
    geo::ExactAngle latitude, longitude;  // views into the words
};

// Reads the two angles of a position. An angle of one word is:
//   an optional hemisphere letter (N S E W, either case) in front, or
//   after the rest; an optional sign (+, -, or U+2212 minus) before the
//   number, a minus never with a letter;
//   degrees, minutes and seconds, each a number followed by its mark (d D
//   ° º ˚, ' ′ ’ ‘ ´, " ″ ” “ or two marks of minutes), in that order,
//   any left out, the last mark optional ("52d31'15", "44d24"); or
//   degrees:minutes[:seconds] ("33:18", "+44:24:30");
//   only the last number with a decimal point and fraction; minutes and
//   seconds below 60.
// An angle of several pieces is read as one word with blanks allowed
// after a letter in front, after a mark before the next number, and
// before a letter after it; ADIF's Location by read_adif_location.
void read_position(const AngleWords (&angles)[2], PositionReading &reading);

}  // namespace zarv

#endif
