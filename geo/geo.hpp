// Maidenhead locator arithmetic: decoding locators and encoding positions,
// angle texts in degrees, minutes and seconds, and distance and bearings,
// short path and long path, on a sphere (zarv's own or of any radius) and
// on the WGS84 ellipsoid.
//
// Angles are in degrees; longitudes are east positive, latitudes north
// positive. Nothing here writes output or knows about the command line.
#ifndef ZARV_GEO_GEO_HPP
#define ZARV_GEO_GEO_HPP

#include <cstddef>
#include <string_view>
#include <vector>

#include "geo/math.hpp"

namespace geo {

// Circumference of the spherical earth used for every distance (km).
constexpr double earth_circumference_km = 40009.0;

// The radius of that sphere (km), 6367.63..; its circumference by
// `circumference` is earth_circumference_km again, to the bit.
constexpr double earth_radius_km = earth_circumference_km / (2 * pi);

// Room that angle_text needs for its output, terminator included.
constexpr int angle_text_size = 20;

// The area a locator names, in degrees: its centre and its edges.
struct Area {
    double longitude, latitude;  // centre
    double west, east;           // -180 to 180
    double south, north;         // -90 to 90
};

// Decodes a locator of 2, 4, 6, 8 or 10 characters: fields A..R, squares
// 0..9, subsquares A..X, extended squares 0..9, extended subsquares A..X,
// upper case only. A field is 20 by 10 degrees, and each later pair
// divides the area before it into 10 by 10 or 24 by 24.
//   text  NUL-terminated locator text
//   area  centre and edges, each the double nearest to the exact value
// Returns true and sets `area` when the text is a valid locator; returns
// false and leaves `area` untouched otherwise.
bool decode_area(const char *text, Area &area);

// Decodes a six-character locator such as "IO91WM" into the centre of its
// subsquare. Only upper-case letters are accepted: fields A..R, squares
// 0..9, subsquares A..X.
//   text       NUL-terminated locator text
//   longitude  centre longitude (degrees, -179.958333.. to +179.958333..)
//   latitude   centre latitude (degrees, -89.979166.. to +89.979166..)
// Returns 0 and sets both outputs when the text is a valid locator;
// returns 1 and leaves both outputs untouched otherwise.
int decode_locator(const char *text, double &longitude, double &latitude);

// Writes `value` (degrees, not negative) as 11 characters: degrees in 4,
// the degree sign as code page 437 byte 0xF8, minutes in 2, an apostrophe,
// seconds in 2 and a double quote, e.g. "  51\xF8""31'15\"". Every part is
// truncated, never rounded, and a part that is zero prints as blanks only.
// The value is first raised by 1e-8 degree and reduced modulo 360, so a
// value just short of a whole second prints as that second and 360 prints
// like 0.
//   out    place of at least angle_text_size characters
// Returns out. A value that is not finite gives a text of blanks.
char *angle_text(char *out, double value);

// The whole degrees, minutes and seconds that angle_text writes for a
// value, by the same steps on the same doubles: the value raised by 1e-8
// degree and reduced modulo 360, each part truncated. For a value not
// negative the degrees are 0 to 359; minutes and seconds are 0 to 59.
struct AngleParts {
    bool known;  // the value is finite; when not, every part is 0
    int degrees, minutes, seconds;
};

AngleParts angle_parts(double value);

// Writes the absolute value of a decimal number of degrees, as
// encode_locator reads it ("51.999999995", "-0.125", "0.125W"), in the
// form of angle_text, but truncated from the exact decimal: no addend and
// no rounding, so "51.999999995" gives 51 degrees 59'59". Anything after
// the number (a hemisphere letter) is not looked at.
//   out    place of at least angle_text_size characters
// Returns out. A text that starts with no number, or with more than 999
// whole degrees, gives a text of blanks and question marks.
char *decimal_angle_text(char *out, std::string_view text);

// Whether a decimal number of degrees, as encode_locator reads it, lies
// south of the equator or west of the prime meridian: a minus sign or a
// letter S or W (either case), and a value that is not exactly zero,
// however small ("-0.000...1" is negative even where no double holds it).
bool decimal_is_negative(std::string_view text);

// A station made ready for great circles: its position (degrees), and the
// sine and cosine of its latitude, which every great circle from it takes.
struct Site {
    double longitude, latitude;
    double sin_latitude, cos_latitude;
};

Site site(double longitude, double latitude);

// Great-circle distance and initial courses between stations A and B on a
// sphere of earth_circumference_km.
//   distance_km  distance along the great circle (km, 0 to half the
//                circumference)
//   bearing_ab   initial course at A towards B (degrees clockwise from
//                true north, [0, 360))
//   bearing_ba   initial course at B towards A (same convention)
// For coincident or antipodal stations every course is a true one and a
// defined value in range is given.
void great_circle(const Site &a, const Site &b, double &distance_km, double &bearing_ab,
                  double &bearing_ba);

// The same on a sphere of any radius (km, more than 0): the distance is
// the radius times the central angle, the courses are great_circle's.
void great_circle(const Site &a, const Site &b, double radius_km, double &distance_km,
                  double &bearing_ab, double &bearing_ba);

// The circumference of a sphere of `radius_km`.
double circumference(double radius_km);

// Subsquares, the areas of six-character locators, along each axis.
constexpr int subsquares_per_axis = 18 * 10 * 24;

// The place of a six-character locator in the grid of subsquares: the
// index of its column from the west (180 degrees W) and of its row from
// the south, 0 to subsquares_per_axis - 1.
struct Subsquare {
    int column, row;
};

// Reads the six characters at `text` (no terminator is looked for) as
// decode_area does; gives false when they are no locator.
bool read_subsquare(const char *text, Subsquare &subsquare);

// The area of a subsquare, the same doubles as decode_area gives for its
// locator. Only the longitudes depend on the column, the latitudes on the
// row.
Area subsquare_area(Subsquare subsquare);

// The grid of the areas of one locator length (2, 4, 6, 8 or 10): columns
// counted from 180 degrees W eastward, rows from the south pole northward,
// each from 0 to grid_cells_per_axis(length) - 1.

// Columns, and as many rows, of the grid of `length`: 18, 180, 4320, 43200
// or 1036800; 0 for a length that is no locator's.
long grid_cells_per_axis(int length);

// The area of a cell, the same doubles as decode_area gives for its
// locator. Only the longitudes depend on the column, the latitudes on the
// row.
Area cell_area(int length, long column, long row);

// Writes the locator of a cell, upper case: `length` characters and a
// terminator, into a place of at least max_locator_length + 1 characters.
void cell_locator(int length, long column, long row, char *out);

// A number for a cell that orders the cells of one length as the texts of
// their locators order by strcmp: the digits of column and row taken in
// the locator's order, longitude and latitude by turns, in mixed radix.
unsigned long long locator_order(int length, long column, long row);

// The central angle (radians, on a sphere of radius 1) from a position
// (degrees) to the nearest point of an area, edges included: 0 inside it.
// Found from the area's edges in closed form, not by sampling; right at the
// poles and across the meridian of 180 degrees, where 180 and -180 are one.
double nearest_angle(double latitude, double longitude, const Area &area);

// The same to a cell of the grid of `length` (2, 4, 6, 8 or 10), as the
// walk below gives it: where the position lies on a meridian or a
// parallel of the grid's edges and centres (its double the one nearest to
// such a line, as a locator's centre is), a cell and its mirror image
// about it, equally far, get the very same double.
double nearest_angle(double latitude, double longitude, int length, long column, long row);

// A walk through the cells of one locator length whose nearest point lies
// within an angle of a position, nearest first: each such cell once, in
// order of the cell's nearest_angle, and cells at equal angles (mirror
// images among them) in the order of their locators' texts.
//
// Its state grows with the rows of the grid within reach, not with their
// cells: the cells of each row come one at a time from two streams, one
// eastward and one westward from the position's own column, along which
// the angle does not fall; a heap of the streams gives the nearest next.
struct NearbyCell {
    long column, row;
    double angle;  // nearest_angle of the cell (radians)
};

struct Nearby {
    // The position's parts that every cell's angle takes.
    struct Position {
        double latitude, longitude;
        double sin_latitude, cos_latitude;
    };
    // What a cell's angle takes from its column: where the nearer of its
    // meridians lies from the position.
    struct Meridian {
        bool inside;        // the position's longitude is in the column
        bool far;           // more than 90 degrees of longitude away
        double hav, cohav;  // sin^2 and cos^2 of half the difference
        // Within a quarter turn: the latitude (radians) of the meridian's
        // point nearest the position, and the angle to it.
        double foot, foot_angle;
    };
    // A parallel edge of a row: the terms of the haversine from the
    // position to a point on it, but the longitude's.
    struct Parallel {
        double hav_difference, hav_sum, cosines;
    };
    // What a cell's angle takes from its row.
    struct Band {
        long row;
        double south, north;  // radians
        Parallel south_edge, north_edge;
        double own;  // angle to the cell in the position's own column
    };
    // Cells of one row in one direction from the position's own column.
    struct Stream {
        int band;
        bool east;
        long offset, last;  // columns from the own column, the next and the last
        double angle;       // of the cell at `offset`
    };
    // A stream in the heap: the greatest angle it has given or holds.
    struct Head {
        double key;
        int stream;
    };
    // A cell taken from its stream but not yet given.
    struct Waiting {
        double angle;
        unsigned long long order;
        long column, row;
    };

    // A walk not started gives no cell.
    Position position{};
    int length = 0;
    long count = 0;  // columns and rows of the grid
    long own_column = 0;
    // The meridian and the parallel of the grid's edges and centres that
    // the position lies on, in halves of a cell from the grid's start, or
    // -1: the cells mirror each other about them.
    long column_line = -1, row_line = -1;
    double max_angle = -1;
    std::vector<Band> bands;
    std::vector<Stream> streams;
    std::vector<Head> heap;                    // least key first
    std::vector<Meridian> eastward, westward;  // by offset, made as reached
    std::vector<Waiting> waiting;              // a heap, least first
};

// Starts a walk through the cells of `length` (2, 4, 6, 8 or 10) within
// `max_angle` (radians) of a position (degrees).
void start_nearby(Nearby &walk, double latitude, double longitude, int length,
                  double max_angle);

// The next cell of the walk; false when none is left.
bool next_nearby(Nearby &walk, NearbyCell &cell);

// The point that two or four areas of one size share, as a contact
// between grids is placed: two side by side or one above the other meet
// at the middle of their common edge, four in a square of two by two at
// its middle corner. Areas are neighbours across the meridian of 180
// degrees too, whose longitude (180) the point then has. Gives false, and
// sets nothing, for areas that do not meet so (of other counts, of
// several sizes, the same area twice, or apart).
bool meeting_point(const Area *areas, int count, double &longitude, double &latitude);

// The short and the long path between two positions on the WGS84
// ellipsoid, which share their first steps.
//
// The short path is the geodesic of GeographicLib's inverse (Karney's
// algorithm): its length, the course at A towards B and the course at B
// towards A (the reverse of its heading on arrival), each course in
// [0, 360); it is always set.
//
// A geodesic on the ellipsoid does not close as a great circle does, so
// the long path is the geodesic from A, other than the short path, that
// reaches B going the other way round, less than once round in
// longitude, found by Newton's method to a tenth of a millimetre: its
// length, its course at A and its course at B towards A. Gives false, and
// sets none of these, where no one geodesic does so: B at A; B near A's
// antipode, inside the astroid of the points conjugate to A there, where
// three go the other way round (its cusps f pi a cos^2 b from the
// antipode along its parallel and its meridian, b A's parametric
// latitude: 67 km at the equator). For B near A, inside the astroid twice
// that size about A (134 km at the equator), where three go round once,
// it is the shortest of them; of two that tie to a tenth of a millimetre
// (mirror images), the one that leaves A the more northwards, and of two
// as northwards the more eastwards.
// Below GeographicLib's own accuracy, with B within some ten nanometres
// of A's antipode (A within a metre of a pole), it may give false too.
bool wgs84_paths(double longitude_a, double latitude_a, double longitude_b, double latitude_b,
                 double &distance_km, double &bearing_ab, double &bearing_ba, double &long_km,
                 double &long_ab, double &long_ba);

// Paths drawn on a map, as GeoJSON and KML want them: the line a path
// follows, as longitudes and latitudes no further apart than a step, in
// parts. A part ends where the path crosses the meridian of 180 degrees
// (at 180 or -180, the next beginning at the other at the same latitude)
// and where it goes over a pole (at the pole, on the meridian it came up;
// the next leaves the pole on the meridian it goes down), so that each
// part draws as it runs.
struct MapPoint {
    double longitude, latitude;
};

struct MapLine {
    std::vector<MapPoint> points;
    std::vector<size_t> part_ends;  // one past the last point of each part
};

// The great circle from `a` at `bearing` (degrees) for `angle` (radians,
// more than 0 and less than two pi), ending at `end` exactly; points no
// further apart than `step` (radians).
MapLine great_circle_line(const Site &a, double bearing, double angle, MapPoint end,
                          double step);

// The geodesic on WGS84 from a position at `azimuth` (degrees) for
// `length_m` metres, ending at `end` exactly; points no further apart than
// `step_m` metres.
MapLine wgs84_line(double longitude, double latitude, double azimuth, double length_m,
                   MapPoint end, double step_m);

// Cuts a line given as points close together (less than a tenth of a
// circle apart, each with its longitude from -180 to 180) into the parts
// of a MapLine.
MapLine split_line(const std::vector<MapPoint> &points);

// Encodes a position written in decimal degrees into the locator of the
// area that holds it. Each text is a decimal number with an optional sign,
// or with a hemisphere letter after it instead of the sign (N or S for the
// latitude, E or W for the longitude, either case): "51.52", "-0.125",
// "0.125W". Latitude -90 to 90, longitude -180 to 180, where 180 and -180
// are the same meridian and 90 lies in the northernmost row. A position on
// an edge belongs to the area north and east of it, decided from the exact
// decimal value written.
//   latitude, longitude  the texts (any bytes; a NUL is no digit)
//   precision   length of the locator: 2, 4, 6, 8 or 10
//   locator     place of at least max_locator_length + 1 characters
//   latitude_value, longitude_value  the doubles nearest to the texts
// Returns Encoded::ok and sets every output for a valid position; else
// what is wrong, the latitude looked at first, then the longitude, then
// the precision, and no output is touched.
enum class Encoded { ok, bad_latitude, bad_longitude, bad_precision };

Encoded encode_locator(std::string_view latitude, std::string_view longitude, int precision,
                       char *locator, double &latitude_value, double &longitude_value);

// An angle known exactly, as a text of degrees, minutes and seconds
// writes it: whole units of a degree's `per_degree`th part (1: degrees, 60:
// minutes, 3600: seconds) and the decimal digits of a fraction of one
// unit, with its hemisphere. "52:30N" is 3150 minutes and no fraction;
// "52d31'15.25\"" 189075 seconds and the fraction "25"; "-0.125" is 0
// degrees and "125", minus.
struct ExactAngle {
    bool minus = false;       // south or west (a zero is neither)
    long units = 0;           // not negative
    long per_degree = 1;      // 1, 60 or 3600
    std::string_view fraction;  // digits '0' to '9' only
};

// The double nearest to an exact angle (a minus zero where it is minus).
double exact_value(const ExactAngle &angle);

// Whether an exact angle lies south or west: minus, and not zero.
bool exact_is_negative(const ExactAngle &angle);

// Whether an exact angle lies within `limit` degrees either way.
bool exact_within(const ExactAngle &angle, long limit);

// Writes the absolute value of an exact angle in the form of angle_text,
// truncated from the exact value, as decimal_angle_text does; more than
// 999 whole degrees give blanks and question marks.
char *exact_angle_text(char *out, const ExactAngle &angle);

// encode_locator for exact angles: the same rule, an edge decided from the
// exact value, "52:30" on the edge of the rows north of 52.5 as "52.5" is.
//   latitude_value, longitude_value  exact_value of each
// Returns as encode_locator does, and writes nothing unless Encoded::ok.
Encoded encode_exact(const ExactAngle &latitude, const ExactAngle &longitude, int precision,
                     char *locator, double &latitude_value, double &longitude_value);

// Writes the locator of the area that holds a position given as doubles
// (degrees), by encode_locator's rule taken on each double's exact value:
// a position on an edge belongs to the area north and east of it, 180 and
// -180 are one meridian (that of the westernmost column), and 90 lies in
// the northernmost row. A double that is an exact decimal, such as 51.5
// or -0.125, gives what encode_locator gives for that decimal.
//   latitude    -90 to 90
//   longitude   -180 to 180
//   length      of the locator: 2, 4, 6, 8 or 10
//   locator     place of at least max_locator_length + 1 characters
// Returns as encode_locator does, and writes nothing unless Encoded::ok;
// a value that is not finite is out of range.
Encoded locator_at(double latitude, double longitude, int length, char *locator);

// The long path on a sphere of `circumference_km`: the other way round the
// same great circle.
//   distance_km   short-path distance (km, 0 to half the circumference)
//   bearing_ab, bearing_ba  short-path courses (degrees, [0, 360))
//   long_km       the circumference less distance_km (km)
//   long_ab, long_ba  the courses turned about, reduced to [0, 360)
void long_path(double distance_km, double circumference_km, double bearing_ab,
               double bearing_ba, double &long_km, double &long_ab, double &long_ba);

// The sun, by the expressions of NOAA's solar calculator (after Meeus,
// Astronomical Algorithms): good to about a minute of time at the
// latitudes people live at, for the years first_sun_year to
// last_sun_year, in which every fourth year is a leap year.
constexpr int first_sun_year = 1901, last_sun_year = 2099;

// The sun's altitude (its centre, degrees above the horizon as seen from
// the surface, without refraction) at a position at an instant, counted in
// days from 2000-01-01 12:00 UTC (J2000.0).
double sun_altitude(double latitude, double longitude, double days_from_j2000);

// The days from J2000.0 to 00:00 UTC of a Gregorian date.
double days_from_j2000(int year, int month, int day);

// The sun's day at a position: that whose noon, the sun's transit, is
// the one nearest to 12:00 of the date in the position's mean solar time
// (12:00 UTC less 4 minutes a degree east). Its events lie within half a
// day of that noon, and may fall on the UTC day before or after the date:
// dawn and sunrise before the sun's highest, sunset and dusk after it.
struct SunDay {
    // Why events are missing: a normal day has all four, and every other
    // state's note names those it has not.
    enum State {
        normal,       // the sun rises and sets, and goes 6 degrees below
        polar_day,    // the sun stays up: no event
        polar_night,  // the sun stays down: no sunrise or sunset; dawn where
                      // it climbs from more than 6 degrees below to within 6,
                      // dusk where it sinks back
        white_night,  // the sun sets, but never gets 6 degrees below: no
                      // dawn or dusk
        white_night_begins,  // after a night 6 degrees below it does not get
                             // there again: no dusk
        white_night_ends,    // after a white night it gets 6 degrees below:
                             // no dawn
        polar_day_begins,    // after a white night it rises and does not set:
                             // no dawn, sunset or dusk
        polar_day_ends,      // it sets, and stays within 6 degrees: no dawn,
                             // sunrise or dusk
    } state;
    // Minutes from 00:00 UTC of the date (below 0 or from 1440 on: on the
    // day before or after), where the event happens; `has` says whether.
    struct Event {
        bool has;
        double minutes;
    };
    Event dawn, sunrise, sunset, dusk;  // the centre 6 and 0.833 degrees below
    double noon;                        // minutes, as the events
    double max_altitude;                // degrees, the highest within half a day of noon
};

// The altitudes of the sun's centre at sunrise and sunset (the upper limb
// on the horizon, with standard refraction) and at the ends of civil
// twilight.
constexpr double sunrise_altitude = -0.833, civil_twilight_altitude = -6.0;

SunDay sun_day(int year, int month, int day, double latitude, double longitude);

// A stretch of time, in minutes from 00:00 UTC of a date.
struct SunStretch {
    double start, end;
};

// The greyline two stations share on a UTC date: every stretch of it
// (00:00 to 24:00) when both are in civil twilight, the sun's centre from
// 6 to 0.833 degrees below the horizon, in order. A day holds at most
// `most` (each station has its twilight twice a day, or once).
struct SharedTwilight {
    static constexpr int most = 8;
    int count;
    SunStretch stretch[most];
};

SharedTwilight shared_twilight(int year, int month, int day, double latitude_a,
                               double longitude_a, double latitude_b, double longitude_b);

}  // namespace geo

#endif
