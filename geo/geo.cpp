#include "geo/geo.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string_view>

namespace geo {

namespace {

// One row per character of a locator: the range it may take. Characters
// 1, 3, 5, 7 and 9 carry longitude, 2, 4, 6, 8 and 10 latitude; each step
// of one divides the area of the characters before it by its range.
struct Place {
    char first;
    char last;
};

constexpr Place places[max_locator_length] = {
    {'A', 'R'}, {'A', 'R'},  // field: 20 by 10 degrees
    {'0', '9'}, {'0', '9'},  // square: 2 by 1 degrees
    {'A', 'X'}, {'A', 'X'},  // subsquare: 5 by 2.5 minutes
    {'0', '9'}, {'0', '9'},  // extended square: 30 by 15 seconds
    {'A', 'X'}, {'A', 'X'},  // extended subsquare: 1.25 by 0.625 seconds
};

// Where a locator lies in the grid of its own precision: the index of its
// area from the south-west corner along each axis, and how many areas make
// up each axis. [0] is longitude, [1] latitude.
struct Cell {
    long index[2] = {0, 0};
    long count[2] = {1, 1};
    int length = 0;
};

// Reads the characters of `text` up to its terminator, or up to the first
// that lies outside its range; gives false for a text that is not a valid
// locator of some length.
bool read_cell(const char *text, Cell &cell)
{
    int i = 0;
    for (; i < max_locator_length && text[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const Place &p = places[i];
        // Below the range the difference wraps round to a large number.
        const unsigned offset = static_cast<unsigned>(c - static_cast<unsigned char>(p.first));
        const unsigned range = static_cast<unsigned>(p.last - p.first) + 1;
        if (offset >= range)
            return false;
        cell.index[i % 2] = cell.index[i % 2] * range + offset;
        cell.count[i % 2] *= range;
    }
    cell.length = i;
    return i >= min_locator_length && i % 2 == 0 && text[i] == '\0';
}

// Degrees at `twice` half-steps from the start of an axis of `count`
// areas spanning `span` degrees, centred on zero: one exact integer over
// one division, so the result is the double nearest to the exact value.
double axis_at(long twice, long count, long span)
{
    return static_cast<double>(span / 2 * (twice - count)) / static_cast<double>(count);
}

// The finest grid, of ten-character locators: 1/2880 degree of longitude
// and 1/5760 degree of latitude, 1,036,800 steps round either axis.
constexpr long finest_count = 18L * 10 * 24 * 10 * 24;

// One axis of a position read from decimal text: the finest step it lies
// in, counted from the grid's start, and the double it reads as.
struct Reading {
    long step;
    double value;
};

// A decimal number as written: an optional sign, whole digits, an
// optional point and fraction digits, and whatever follows them.
struct Decimal {
    bool minus = false, signed_ = false;
    const char *number, *whole, *whole_end, *fraction, *fraction_end, *rest, *end;
};

// Splits `text` into the parts of a decimal number; false when it holds no
// digit where the number should be.
bool scan_decimal(std::string_view text, Decimal &d)
{
    const char *p = text.data(), *end = p + text.size();
    const auto digit = [&end](const char *at) { return at < end && *at >= '0' && *at <= '9'; };
    if (p < end && (*p == '+' || *p == '-')) {
        d.minus = *p == '-';
        d.signed_ = true;
        ++p;
    }
    d.number = d.whole = p;
    while (digit(p))
        ++p;
    d.whole_end = d.fraction = d.fraction_end = p;
    if (p < end && *p == '.') {
        d.fraction = ++p;
        while (digit(p))
            ++p;
        d.fraction_end = p;
    }
    d.rest = p;
    d.end = end;
    // Leading zeros say nothing of the whole degrees.
    while (d.whole < d.whole_end && *d.whole == '0')
        ++d.whole;
    return d.number != d.whole_end || d.fraction != d.fraction_end;
}

// floor(fraction * multiplier) for the decimal fraction digits from
// `first` to `last`, by long multiplication from the last digit; `inside`
// tells whether anything was left over.
long floor_of_fraction(const char *first, const char *last, long multiplier, bool &inside)
{
    long carry = 0;
    inside = false;
    for (const char *d = last; d > first;) {
        const long t = (*--d - '0') * multiplier + carry;
        inside = inside || t % 10 != 0;
        carry = t / 10;
    }
    return carry;
}

// The whole degrees of a scanned decimal, or -1 when they pass `limit`.
long whole_degrees(const Decimal &d, long limit)
{
    long degrees = 0;
    for (const char *p = d.whole; p < d.whole_end; ++p) {
        degrees = degrees * 10 + (*p - '0');
        if (degrees > limit)
            return -1;
    }
    return degrees;
}

// Whether the decimal digits from `first` to `last` are all zeros.
bool all_zeros(const char *first, const char *last)
{
    for (; first < last; ++first)
        if (*first != '0')
            return false;
    return true;
}

bool all_zeros(std::string_view digits)
{
    return all_zeros(digits.data(), digits.data() + digits.size());
}

// The finest step that holds an exact angle on an axis from -limit to
// limit of `steps_per_degree` steps a degree, counted from -limit: the
// floor of (units + fraction) steps_per_degree / per_degree, taken as p / q
// in lowest terms so that each step of the long multiplication stays
// small; false beyond the axis.
bool exact_step(const ExactAngle &angle, long limit, long steps_per_degree, long &step)
{
    if (!exact_within(angle, limit))
        return false;
    const long common = std::gcd(steps_per_degree, angle.per_degree);
    const long p = steps_per_degree / common, q = angle.per_degree / common;
    // Any digit left over, or a remainder of q, means the angle lies
    // inside a step.
    bool inside = false;
    const char *first = angle.fraction.data();
    const long carry = floor_of_fraction(first, first + angle.fraction.size(), p, inside);
    const long n = angle.units * p + carry;
    const long steps = n / q;
    inside = inside || n % q != 0;
    step = limit * steps_per_degree + (angle.minus ? -steps - (inside ? 1 : 0) : steps);
    return true;
}

// Reads a decimal number of degrees, at most `limit` either way, with a
// sign or with one of the two hemisphere letters after it; finds its
// finest step exactly, whatever the length of the text.
bool read_degrees(std::string_view text, char positive, char negative, long limit,
                  long steps_per_degree, Reading &reading)
{
    Decimal d;
    if (!scan_decimal(text, d))
        return false;
    bool minus = d.minus;
    if (d.rest != d.end) {
        const char c = *d.rest;
        const char letter = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (d.signed_ || (letter != positive && letter != negative) || d.rest + 1 != d.end)
            return false;
        minus = letter == negative;
    }

    const long degrees = whole_degrees(d, limit);
    if (degrees < 0)
        return false;
    ExactAngle angle;
    angle.minus = minus;
    angle.units = degrees;
    angle.fraction = std::string_view(d.fraction, static_cast<size_t>(d.fraction_end - d.fraction));
    if (!exact_step(angle, limit, steps_per_degree, reading.step))
        return false;

    // The number without its sign or letter reads as the nearest double.
    double value = 0;
    std::from_chars(d.number, d.fraction_end, value, std::chars_format::fixed);
    reading.value = minus ? -value : value;
    return true;
}

// The eleven characters of an angle that is not known.
char *put_unknown_angle(char *out)
{
    std::snprintf(out, angle_text_size, "   ?\xF8 ?' ?\"");
    return out;
}

// Writes whole degrees, minutes and seconds as angle_text does.
char *put_angle(char *out, int degrees, int minutes, int seconds)
{
    // Precision 0 makes a zero part print as blanks only.
    std::snprintf(out, angle_text_size, "%4.0d\xF8%2.0d'%2.0d\"", degrees, minutes, seconds);
    return out;
}

// The area of the cell at `column` and `row` of a grid of `columns` by
// `rows` cells: decode_area's doubles, each the nearest to its exact value.
Area area_at(long column, long row, long columns, long rows)
{
    Area area;
    area.longitude = axis_at(2 * column + 1, columns, 360);
    area.west = axis_at(2 * column, columns, 360);
    area.east = axis_at(2 * column + 2, columns, 360);
    area.latitude = axis_at(2 * row + 1, rows, 180);
    area.south = axis_at(2 * row, rows, 180);
    area.north = axis_at(2 * row + 2, rows, 180);
    return area;
}

}  // namespace

bool decode_area(const char *text, Area &area)
{
    Cell cell;
    if (!read_cell(text, cell))
        return false;
    area = area_at(cell.index[0], cell.index[1], cell.count[0], cell.count[1]);
    return true;
}

int decode_locator(const char *text, double &longitude, double &latitude)
{
    // The same centre as decode_area gives, for six characters only.
    Cell cell;
    if (!read_cell(text, cell) || cell.length != 6)
        return 1;
    longitude = axis_at(2 * cell.index[0] + 1, cell.count[0], 360);
    latitude = axis_at(2 * cell.index[1] + 1, cell.count[1], 180);
    return 0;
}

namespace {

// angle_parts of a finite value.
AngleParts finite_angle_parts(double value)
{
    // The small addend lets a value that binary fractions hold just below
    // a whole second (most subsquare centres) print as that second.
    const double reduced = std::fmod(value + 1e-8, 360.0);
    const int degrees = static_cast<int>(reduced);
    const double minutes = std::fabs(std::fmod(reduced, 1.0) * 60.0);
    const double seconds = std::fmod(minutes, 1.0) * 60.0;
    return {true, degrees, static_cast<int>(minutes), static_cast<int>(seconds)};
}

}  // namespace

AngleParts angle_parts(double value)
{
    if (!std::isfinite(value))
        return {false, 0, 0, 0};
    return finite_angle_parts(value);
}

char *angle_text(char *out, double value)
{
    if (!std::isfinite(value))
        return put_unknown_angle(out);
    const AngleParts parts = finite_angle_parts(value);
    return put_angle(out, parts.degrees, parts.minutes, parts.seconds);
}

char *decimal_angle_text(char *out, std::string_view text)
{
    Decimal d;
    // More than three whole digits is no angle of a position.
    const long degrees = scan_decimal(text, d) ? whole_degrees(d, 999) : -1;
    if (degrees < 0)
        return put_unknown_angle(out);
    bool inside = false;
    const long seconds = floor_of_fraction(d.fraction, d.fraction_end, 3600, inside);
    return put_angle(out, static_cast<int>(degrees), static_cast<int>(seconds / 60),
                     static_cast<int>(seconds % 60));
}

bool decimal_is_negative(std::string_view text)
{
    Decimal d;
    if (!scan_decimal(text, d))
        return false;
    const char letter = d.rest != d.end ? *d.rest : '\0';
    const bool negative = d.minus || letter == 'S' || letter == 's' || letter == 'W' ||
                          letter == 'w';
    for (const char *p = d.number; p < d.fraction_end; ++p)
        if (*p >= '1' && *p <= '9')
            return negative;
    return false;
}

bool exact_within(const ExactAngle &angle, long limit)
{
    const long edge = limit * angle.per_degree;
    return angle.units < edge || (angle.units == edge && all_zeros(angle.fraction));
}

bool exact_is_negative(const ExactAngle &angle)
{
    return angle.minus && (angle.units != 0 || !all_zeros(angle.fraction));
}

double exact_value(const ExactAngle &angle)
{
    // The decimal digits of (units + fraction) / per_degree by long
    // division, and after them a digit 1 where anything is left over:
    // from_chars rounds that text as it would the exact value, since no
    // midpoint between two doubles lies between them. A midpoint of
    // doubles from 2^e up has at most 53 - e binary places, and as many
    // decimal ones: 54 places do above 1, and below it three and a third
    // more for every leading zero.
    constexpr int most_zeros = 400;  // below 10^-400 every value is 0
    constexpr int most_places = 56 + most_zeros * 10 / 3;
    char text[24 + most_places + 2];
    const long per = angle.per_degree;
    // The whole degrees, by hand: snprintf would cost more than the rest.
    char digits[24];
    int count = 0;
    for (long whole = angle.units / per; count == 0 || whole > 0; whole /= 10)
        digits[count++] = static_cast<char>('0' + whole % 10);
    int n = 0;
    while (count > 0)
        text[n++] = digits[--count];
    text[n++] = '.';
    // Decimal degrees of a usual length are that decimal itself, as a
    // batch gives them by the million.
    if (per == 1 && angle.fraction.size() <= static_cast<size_t>(most_places)) {
        if (!angle.fraction.empty())  // an empty view may point nowhere
            std::memcpy(text + n, angle.fraction.data(), angle.fraction.size());
        double value = 0;
        std::from_chars(text, text + n + angle.fraction.size(), value, std::chars_format::fixed);
        return angle.minus ? -value : value;
    }
    long remainder = angle.units % per;
    const std::string_view f = angle.fraction;
    const bool whole = angle.units / per != 0;
    size_t i = 0;
    int places = whole ? 54 : most_places, zeros = 0;
    for (int place = 0; place < places; ++place, ++i) {
        remainder = remainder * 10 + (i < f.size() ? f[i] - '0' : 0);
        const long digit = remainder / per;
        remainder %= per;
        text[n++] = static_cast<char>('0' + digit);
        if (!whole && zeros == place) {
            if (digit != 0)
                places = 56 + (place + 1) * 10 / 3;
            else if (++zeros == most_zeros)
                return angle.minus ? -0.0 : 0.0;
        }
    }
    if (remainder != 0 || (i < f.size() && !all_zeros(f.substr(i))))
        text[n++] = '1';
    double value = 0;
    std::from_chars(text, text + n, value, std::chars_format::fixed);
    return angle.minus ? -value : value;
}

char *exact_angle_text(char *out, const ExactAngle &angle)
{
    const long per = angle.per_degree;
    if (angle.units / per > 999)
        return put_unknown_angle(out);
    // Whole seconds, truncated from the exact value.
    const long to_seconds = 3600 / per;
    bool inside = false;
    const char *first = angle.fraction.data();
    const long seconds = angle.units * to_seconds +
                         floor_of_fraction(first, first + angle.fraction.size(), to_seconds, inside);
    return put_angle(out, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                     static_cast<int>(seconds % 60));
}

Site site(double longitude, double latitude)
{
    const double phi = latitude * degree;
    return {longitude, latitude, std::sin(phi), std::cos(phi)};
}

namespace {

// great_circle's central angle (radians) and courses.
void central_angle(const Site &a, const Site &b, double &central, double &bearing_ab,
                   double &bearing_ba)
{
    const double dlambda = (b.longitude - a.longitude) * degree;
    const double sin_a = a.sin_latitude, cos_a = a.cos_latitude;
    const double sin_b = b.sin_latitude, cos_b = b.cos_latitude;
    const double sin_dl = std::sin(dlambda), cos_dl = std::cos(dlambda);

    // The direction of the other station in the local east and north of
    // each: atan2 of the two gives the course, and with the dot product
    // the central angle, well conditioned for short, long and antipodal
    // arcs alike.
    const double east_at_a = cos_b * sin_dl;
    const double north_at_a = cos_a * sin_b - sin_a * cos_b * cos_dl;
    const double east_at_b = -cos_a * sin_dl;
    const double north_at_b = cos_b * sin_a - sin_b * cos_a * cos_dl;
    const double along = sin_a * sin_b + cos_a * cos_b * cos_dl;

    central = std::atan2(std::hypot(east_at_a, north_at_a), along);

    // Selections made by multiplying with a condition's 0 or 1, which
    // compiles without a branch: random courses would mispredict one in
    // every other pair. Each product is exact.
    const auto course = [](double y, double x) {
        const double c = std::atan2(y, x) / degree;
        const double turned = c + 360.0 * static_cast<double>(c < 0.0);
        // A tiny negative angle rounds up to 360 itself, and due north
        // can come as atan2's -0: both are 0.
        const bool zero = (turned >= 360.0) | (turned == 0.0);
        return turned * (1.0 - static_cast<double>(zero));
    };
    bearing_ab = course(east_at_a, north_at_a);
    bearing_ba = course(east_at_b, north_at_b);
}

}  // namespace

void great_circle(const Site &a, const Site &b, double &distance_km, double &bearing_ab,
                  double &bearing_ba)
{
    double central;
    central_angle(a, b, central, bearing_ab, bearing_ba);
    // The circumference's share, in this order: it rounds otherwise than
    // central * earth_radius_km in about a quarter of all distances, and
    // these are the distances zarv has always given.
    distance_km = central * earth_circumference_km / 2.0 / pi;
}

void great_circle(const Site &a, const Site &b, double radius_km, double &distance_km,
                  double &bearing_ab, double &bearing_ba)
{
    double central;
    central_angle(a, b, central, bearing_ab, bearing_ba);
    distance_km = central * radius_km;
}

double circumference(double radius_km)
{
    return 2 * pi * radius_km;
}

static_assert(2 * pi * earth_radius_km == earth_circumference_km,
              "zarv's sphere is as round by its radius as by its circumference");

bool read_subsquare(const char *text, Subsquare &subsquare)
{
    // Each character's offset from the start of its range; one below the
    // range wraps round to a large number.
    const auto at = [text](int i, char first) {
        return static_cast<unsigned>(static_cast<unsigned char>(text[i]) -
                                     static_cast<unsigned char>(first));
    };
    const unsigned field_lon = at(0, 'A'), field_lat = at(1, 'A');
    const unsigned square_lon = at(2, '0'), square_lat = at(3, '0');
    const unsigned sub_lon = at(4, 'A'), sub_lat = at(5, 'A');
    if ((field_lon >= 18) | (field_lat >= 18) | (square_lon >= 10) | (square_lat >= 10) |
        (sub_lon >= 24) | (sub_lat >= 24))
        return false;
    subsquare = {static_cast<int>((field_lon * 10 + square_lon) * 24 + sub_lon),
                 static_cast<int>((field_lat * 10 + square_lat) * 24 + sub_lat)};
    return true;
}

Area subsquare_area(Subsquare subsquare)
{
    return area_at(subsquare.column, subsquare.row, subsquares_per_axis, subsquares_per_axis);
}

namespace {

// The range of the characters of level `level` (0 for the field, 1 for
// the square, ...), which longitude and latitude share.
long level_range(int level)
{
    const Place &p = places[2 * level];
    return p.last - p.first + 1;
}

bool valid_length(int length)
{
    return length >= min_locator_length && length <= max_locator_length && length % 2 == 0;
}

}  // namespace

long grid_cells_per_axis(int length)
{
    if (!valid_length(length))
        return 0;
    long count = 1;
    for (int level = 0; level < length / 2; ++level)
        count *= level_range(level);
    return count;
}

Area cell_area(int length, long column, long row)
{
    const long n = grid_cells_per_axis(length);
    return area_at(column, row, n, n);
}

void cell_locator(int length, long column, long row, char *out)
{
    // Digits from the last level back to the first, as encode_locator
    // takes them from its finest step.
    long index[2] = {column, row};
    for (int i = length - 1; i >= 0; --i) {
        const Place &p = places[i];
        const long range = p.last - p.first + 1;
        out[i] = static_cast<char>(p.first + index[i % 2] % range);
        index[i % 2] /= range;
    }
    out[length] = '\0';
}

unsigned long long locator_order(int length, long column, long row)
{
    // Each level's digits of column and row, from the last level back:
    // the key grows by the weight of every level after a digit's own.
    unsigned long long key = 0, weight = 1;
    for (int level = length / 2 - 1; level >= 0; --level) {
        const long range = level_range(level);
        const auto r = static_cast<unsigned long long>(range);
        key += weight * (static_cast<unsigned long long>(column % range) * r +
                         static_cast<unsigned long long>(row % range));
        weight *= r * r;
        column /= range;
        row /= range;
    }
    return key;
}

namespace {

// Edges of areas of one size that are one line: the smallest area is
// thousands of times wider than this, and its edges are far nearer than
// this to their exact values.
constexpr double same_edge = 1e-9;

bool same_angle(double a, double b)
{
    return std::fabs(a - b) < same_edge;
}

// Meridians, with 180 W the same as 180 E.
bool same_meridian(double a, double b)
{
    const double d = std::fabs(a - b);
    return d < same_edge || std::fabs(d - 360.0) < same_edge;
}

bool same_size(const Area &a, const Area &b)
{
    return same_angle(a.east - a.west, b.east - b.west) &&
           same_angle(a.north - a.south, b.north - b.south);
}

// Two areas of one size in one row, side by side: the meridian between
// them, the east edge of the western one.
bool side_by_side(const Area &a, const Area &b, double &meridian)
{
    if (!same_angle(a.south, b.south))
        return false;
    if (same_meridian(a.east, b.west))
        meridian = a.east;
    else if (same_meridian(b.east, a.west))
        meridian = b.east;
    else
        return false;
    return true;
}

}  // namespace

bool meeting_point(const Area *areas, int count, double &longitude, double &latitude)
{
    if (count != 2 && count != 4)
        return false;
    for (int i = 1; i < count; ++i)
        if (!same_size(areas[0], areas[i]))
            return false;
    double meridian;
    if (count == 2) {
        const Area &a = areas[0], &b = areas[1];
        if (side_by_side(a, b, meridian)) {
            longitude = meridian;
            latitude = a.latitude;
            return true;
        }
        if (!same_meridian(a.west, b.west))
            return false;
        if (same_angle(a.north, b.south))
            latitude = a.north;
        else if (same_angle(b.north, a.south))
            latitude = b.north;
        else
            return false;
        longitude = a.longitude;
        return true;
    }

    // Four: two rows of two, side by side, on one meridian, one row on
    // the other.
    const Area *south[2], *north[2];
    int in_south = 0, in_north = 0;
    double lowest = areas[0].south;
    for (int i = 1; i < 4; ++i)
        lowest = std::min(lowest, areas[i].south);
    for (int i = 0; i < 4; ++i) {
        if (same_angle(areas[i].south, lowest)) {
            if (in_south == 2)
                return false;
            south[in_south++] = &areas[i];
        } else {
            if (in_north == 2)
                return false;
            north[in_north++] = &areas[i];
        }
    }
    double upper_meridian;
    if (in_south != 2 || !side_by_side(*south[0], *south[1], meridian) ||
        !side_by_side(*north[0], *north[1], upper_meridian) ||
        !same_meridian(meridian, upper_meridian) || !same_angle(south[0]->north, north[0]->south))
        return false;
    longitude = meridian;
    latitude = south[0]->north;
    return true;
}

namespace {

// Writes the locator of `precision` characters that holds the finest
// steps of a position, counted from 180 W and from the south pole.
void put_finest(long longitude_step, long latitude_step, int precision, char *locator)
{
    // 180 is -180 again; 90 is in the last row.
    long step[2] = {longitude_step % finest_count, std::min(latitude_step, finest_count - 1)};
    // Digits from the last character of the finest locator back to the
    // first; the first `precision` of them are the locator.
    char finest[max_locator_length];
    for (int i = max_locator_length - 1; i >= 0; --i) {
        const Place &p = places[i];
        const long range = p.last - p.first + 1;
        finest[i] = static_cast<char>(p.first + step[i % 2] % range);
        step[i % 2] /= range;
    }
    std::memcpy(locator, finest, static_cast<size_t>(precision));
    locator[precision] = '\0';
}

// The finest step that holds `value` degrees on an axis from -limit to
// limit of `steps_per_degree` steps a degree, counted from -limit:
// floor((value + limit) * steps_per_degree) of the exact value, which is
// m 2^e for whole m and e. False for a value out of range or not finite.
bool finest_step(double value, long limit, long steps_per_degree, long &step)
{
    if (!(value >= static_cast<double>(-limit) && value <= static_cast<double>(limit)))
        return false;
    int e = 0;
    const double fraction = std::frexp(value, &e);
    // The 53 bits of the fraction, whole; the odd part of the steps a
    // degree (45) keeps their product well within 64 bits.
    long long m = static_cast<long long>(std::ldexp(fraction, 53));
    e -= 53;
    long odd = steps_per_degree;
    for (; odd % 2 == 0; odd /= 2)
        ++e;
    m *= odd;
    // Below 2^8 degrees, e is below 0 now: floor(m 2^e) is a shift.
    long long whole;
    if (e <= -63)
        whole = m < 0 ? -1 : 0;
    else if (m >= 0)
        whole = m >> -e;
    else
        whole = -((-m + (1LL << -e) - 1) >> -e);
    step = limit * steps_per_degree + static_cast<long>(whole);
    return true;
}

}  // namespace

Encoded encode_locator(std::string_view latitude, std::string_view longitude, int precision,
                       char *locator, double &latitude_value, double &longitude_value)
{
    Reading lat, lon;
    if (!read_degrees(latitude, 'N', 'S', 90, finest_count / 180, lat))
        return Encoded::bad_latitude;
    if (!read_degrees(longitude, 'E', 'W', 180, finest_count / 360, lon))
        return Encoded::bad_longitude;
    if (!valid_length(precision))
        return Encoded::bad_precision;

    put_finest(lon.step, lat.step, precision, locator);
    latitude_value = lat.value;
    longitude_value = lon.value;
    return Encoded::ok;
}

Encoded encode_exact(const ExactAngle &latitude, const ExactAngle &longitude, int precision,
                     char *locator, double &latitude_value, double &longitude_value)
{
    long lat = 0, lon = 0;
    if (!exact_step(latitude, 90, finest_count / 180, lat))
        return Encoded::bad_latitude;
    if (!exact_step(longitude, 180, finest_count / 360, lon))
        return Encoded::bad_longitude;
    if (!valid_length(precision))
        return Encoded::bad_precision;
    put_finest(lon, lat, precision, locator);
    latitude_value = exact_value(latitude);
    longitude_value = exact_value(longitude);
    return Encoded::ok;
}

Encoded locator_at(double latitude, double longitude, int length, char *locator)
{
    long lat = 0, lon = 0;
    if (!finest_step(latitude, 90, finest_count / 180, lat))
        return Encoded::bad_latitude;
    if (!finest_step(longitude, 180, finest_count / 360, lon))
        return Encoded::bad_longitude;
    if (!valid_length(length))
        return Encoded::bad_precision;
    put_finest(lon, lat, length, locator);
    return Encoded::ok;
}

void long_path(double distance_km, double circumference_km, double bearing_ab,
               double bearing_ba, double &long_km, double &long_ab, double &long_ba)
{
    // Subtracting 180 from a course of 180 or more is exact; adding 180 to
    // one just short of 180 can round up to 360 itself, which is 0.
    const auto about = [](double c) {
        const double turned = c + (180.0 - 360.0 * static_cast<double>(c >= 180.0));
        return turned - 360.0 * static_cast<double>(turned >= 360.0);
    };
    long_km = circumference_km - distance_km;
    long_ab = about(bearing_ab);
    long_ba = about(bearing_ba);
}

}  // namespace geo
