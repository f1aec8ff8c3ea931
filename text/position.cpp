#include "text/position.hpp"

#include <algorithm>
#include <cstring>

#include "text/adif.hpp"
#include "text/upper.hpp"

namespace zarv {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// The hemisphere a letter names, or none.
enum class Axis { none, latitude, longitude };

Axis axis_of(char c)
{
    switch (upper_letter(c)) {
    case 'N':
    case 'S':
        return Axis::latitude;
    case 'E':
    case 'W':
        return Axis::longitude;
    default:
        return Axis::none;
    }
}

Axis other(Axis axis)
{
    return axis == Axis::latitude ? Axis::longitude : Axis::latitude;
}

// ADIF's Location's first word: a hemisphere letter and digits only; its
// second begins with a digit. Either is read strictly later.
bool location_pair(std::string_view first, std::string_view second)
{
    if (first.size() < 2 || axis_of(first[0]) == Axis::none || second.empty() ||
        !is_digit(second[0]))
        return false;
    for (size_t i = 1; i < first.size(); ++i)
        if (!is_digit(first[i]))
            return false;
    return true;
}

// One angle read, not yet placed on its axis.
struct Angle {
    PositionFault fault = PositionFault::none;
    Axis axis = Axis::none;  // its letter's, if it has one
    geo::ExactAngle value;
};

// The units of degrees, minutes and seconds.
constexpr long per_degree[3] = {1, 60, 3600};

// A mark of degrees, minutes or seconds, as GeoConvert knows them.
struct Mark {
    const char *bytes;
    int unit;
};

constexpr Mark marks[] = {
    {"d", 0},         {"D", 0},
    {"\xC2\xB0", 0},      // ° degree sign
    {"\xC2\xBA", 0},      // º masculine ordinal
    {"\xCB\x9A", 0},      // ˚ ring above
    {"\xE2\x81\xB0", 0},  // ⁰ superscript zero
    {"\xE2\x88\x98", 0},  // ∘ ring operator
    {"'", 1},
    {"\xE2\x80\xB2", 1},  // ′ prime
    {"\xE2\x80\xB5", 1},  // ‵ reversed prime
    {"\xC2\xB4", 1},      // ´ acute accent
    {"\xE2\x80\x98", 1},  // ‘ left single quotation mark
    {"\xE2\x80\x99", 1},  // ’ right single quotation mark
    {"\xE2\x80\x9B", 1},  // ‛ reversed single quotation mark
    {"\xCA\xB9", 1},      // ʹ modifier letter prime
    {"\xCB\x8A", 1},      // ˊ modifier letter acute accent
    {"\xCB\x8B", 1},      // ˋ modifier letter grave accent
    {"\"", 2},
    {"\xE2\x80\xB3", 2},  // ″ double prime
    {"\xE2\x80\xB6", 2},  // ‶ reversed double prime
    {"\xCB\x9D", 2},      // ˝ double acute accent
    {"\xE2\x80\x9C", 2},  // “ left double quotation mark
    {"\xE2\x80\x9D", 2},  // ” right double quotation mark
    {"\xE2\x80\x9F", 2},  // ‟ reversed double quotation mark
    {"\xCA\xBA", 2},      // ʺ modifier letter double prime
};

// The mark at `p`, its unit and length; false for none.
bool mark_at(const char *p, const char *end, int &unit, size_t &length)
{
    // Most bytes begin no mark: a decimal's letter, or its end.
    if (p == end)
        return false;
    switch (static_cast<unsigned char>(*p)) {
    case 'd': case 'D': case '\'': case '"': case 0xC2: case 0xCA: case 0xCB: case 0xE2:
        break;
    default:
        return false;
    }
    for (const Mark &m : marks) {
        const size_t n = std::strlen(m.bytes);
        if (static_cast<size_t>(end - p) >= n && std::memcmp(p, m.bytes, n) == 0) {
            unit = m.unit;
            length = n;
            return true;
        }
    }
    return false;
}

// The mark at `p`, where two marks of minutes are one of seconds.
bool unit_mark_at(const char *p, const char *end, int &unit, size_t &length)
{
    if (!mark_at(p, end, unit, length))
        return false;
    int second_unit;
    size_t second_length;
    if (unit == 1 && mark_at(p + length, end, second_unit, second_length) && second_unit == 1) {
        unit = 2;
        length += second_length;
    }
    return true;
}

// What a piece holds, as far as where an angle of several ends.
struct Piece {
    bool letter_alone = false;  // a hemisphere letter and nothing else
    bool number_first = false;  // begins with a digit or a point
    bool letter_first = false;  // a hemisphere letter, then more
    bool letter_last = false;   // more, then a hemisphere letter
    int first_unit = -1;        // the unit of the mark after its first number
    int last_unit = -1;         // the unit of the mark it ends with
};

Piece piece_of(std::string_view piece)
{
    Piece shape;
    if (piece.empty())
        return shape;
    const char *p = piece.data(), *end = p + piece.size();
    shape.letter_alone = piece.size() == 1 && axis_of(*p) != Axis::none;
    if (shape.letter_alone)
        return shape;
    shape.number_first = is_digit(*p) || *p == '.';
    shape.letter_first = axis_of(*p) != Axis::none;
    shape.letter_last = axis_of(end[-1]) != Axis::none;
    bool first = shape.number_first;  // still in the first number
    while (p < end) {
        int unit;
        size_t length;
        if (unit_mark_at(p, end, unit, length)) {
            if (first)
                shape.first_unit = unit;
            first = false;
            p += length;
            shape.last_unit = p == end ? unit : -1;
            continue;
        }
        first = first && (is_digit(*p) || *p == '.');
        ++p;
    }
    return shape;
}

// Where the angle that begins at pieces[from] ends, of the n pieces.
size_t angle_end(const std::string_view *pieces, size_t from, size_t n)
{
    if (from + 1 < n && location_pair(pieces[from], pieces[from + 1]))
        return from + 2;
    bool letter = false, number = false;
    int last_unit = -1;
    size_t i = from;
    for (; i < n; ++i) {
        const Piece piece = piece_of(pieces[i]);
        if (piece.letter_alone) {
            if (!number && !letter) {
                letter = true;  // in front of the number
                continue;
            }
            return number && !letter ? i + 1 : i;  // after it, or the next angle's
        }
        if (number && !(last_unit >= 0 && piece.number_first && piece.first_unit > last_unit))
            return i;
        number = true;
        letter = letter || piece.letter_first || piece.letter_last;
        if (piece.letter_last)
            return i + 1;
        last_unit = piece.last_unit;
    }
    return i;
}

// The pieces from `first` to `last` as one angle; false for none.
bool angle_of(const std::string_view *first, const std::string_view *last, AngleWords &angle)
{
    const long n = last - first;
    if (n < 1)
        return false;
    angle.count = static_cast<int>(n);
    for (long i = 0; i < n; ++i)
        angle.words[i] = first[i];
    angle.location = n == 2 && location_pair(first[0], first[1]);
    angle.several = angle_end(first, 0, static_cast<size_t>(n)) < static_cast<size_t>(n);
    return true;
}

}  // namespace

bool split_position(const std::string_view *words, size_t count, AngleWords (&angles)[2])
{
    // The pieces between blanks, tabs and a comma: more than
    // most_position_words are no position, nor is a second comma.
    std::string_view pieces[most_position_words];
    size_t n = 0, comma = 0;
    bool has_comma = false, fits = count <= most_position_words;
    for (size_t w = 0; fits && w < count; ++w) {
        const char *p = words[w].data(), *end = p + words[w].size();
        while (fits && p < end) {
            if (is_blank(*p)) {
                ++p;
            } else if (*p == ',') {
                fits = !has_comma;
                has_comma = true;
                comma = n;
                ++p;
            } else {
                const char *piece = p;
                while (p < end && !is_blank(*p) && *p != ',')
                    ++p;
                fits = n < most_position_words;
                if (fits)
                    pieces[n++] = std::string_view(piece, static_cast<size_t>(p - piece));
            }
        }
    }
    const std::string_view *first = pieces, *last = pieces + n;
    if (fits && has_comma) {
        fits = angle_of(first, first + comma, angles[0]) && angle_of(first + comma, last, angles[1]);
    } else if (fits) {
        const size_t split = n == 0 ? 0 : angle_end(pieces, 0, n);
        fits = angle_of(first, first + split, angles[0]) && angle_of(first + split, last, angles[1]);
    }
    if (fits)
        return true;
    if (count != 2)
        return false;
    // Two words are a position whatever they hold, each an angle as typed.
    for (int i = 0; i < 2; ++i) {
        angles[i].count = 1;
        angles[i].words[0] = words[i];
        angles[i].location = false;
        angles[i].several = false;
    }
    return true;
}

namespace {

// A number as written: whole digits, and a point and fraction digits.
struct Number {
    long whole = 0;  // held at 1000 once beyond it: no angle is so big
    bool point = false;
    std::string_view fraction;
    int unit = 0;
};

// Reads the number at `p`; false where no digit is.
bool read_number(const char *&p, const char *end, Number &number)
{
    const char *start = p;
    for (; p < end && is_digit(*p); ++p)
        number.whole = std::min(number.whole * 10 + (*p - '0'), 1000L);
    bool digits = p != start;
    if (p < end && *p == '.') {
        number.point = true;
        const char *fraction = ++p;
        while (p < end && is_digit(*p))
            ++p;
        number.fraction = std::string_view(fraction, static_cast<size_t>(p - fraction));
        digits = digits || p != fraction;
    }
    return digits;
}

// Reads an angle of one word, or of the pieces of one (a blank after a
// letter in front, after a mark before the next number, and before a
// letter after it).
void read_word(const std::string_view *pieces, int given, Angle &angle)
{
    int k = 0;
    const char *p = pieces[0].data(), *end = p + pieces[0].size();
    const auto more = [&] { return p == end && k + 1 < given; };
    const auto next = [&] {
        ++k;
        p = pieces[k].data();
        end = p + pieces[k].size();
    };
    angle.fault = PositionFault::unreadable;
    char letter = '\0';
    if (p < end && axis_of(*p) != Axis::none) {
        letter = upper_letter(*p++);
        if (more())
            next();
    }
    char sign = '\0';
    if (p < end && (*p == '+' || *p == '-')) {
        sign = *p++;
    } else if (end - p >= 3 && std::memcmp(p, "\xE2\x88\x92", 3) == 0) {
        sign = '-';
        p += 3;
    }

    // Up to three numbers, each its unit's by its mark, by the colons
    // before it, or as the one after the number before it.
    Number numbers[3];
    int count_read = 0, next_unit = 0;
    bool colons = false, marked = false;
    while (true) {
        if (count_read == 3 || next_unit > 2)
            return;
        Number &number = numbers[count_read++];
        if (!read_number(p, end, number))
            return;
        int unit;
        size_t length;
        if (p < end && *p == ':') {
            if (marked)
                return;
            colons = true;
            number.unit = next_unit++;
            ++p;
            continue;
        }
        if (p < end && unit_mark_at(p, end, unit, length)) {
            if (colons || unit < next_unit)
                return;
            marked = true;
            number.unit = unit;
            next_unit = unit + 1;
            p += length;
            if (more() && !pieces[k + 1].empty() &&
                (is_digit(pieces[k + 1][0]) || pieces[k + 1][0] == '.')) {
                next();
                continue;
            }
            if (p == end || axis_of(*p) != Axis::none)
                break;
            continue;
        }
        if (next_unit > 2)
            return;
        number.unit = next_unit;
        break;
    }
    if (more() && letter == '\0')
        next();
    if (p < end && letter == '\0' && axis_of(*p) != Axis::none)
        letter = upper_letter(*p++);
    if (p != end || k + 1 != given)
        return;
    const int count = count_read;
    for (int i = 0; i + 1 < count; ++i)
        if (numbers[i].point)
            return;

    angle.axis = letter != '\0' ? axis_of(letter) : Axis::none;
    for (int i = 0; i < count; ++i)
        if (numbers[i].unit > 0 && numbers[i].whole >= 60) {
            angle.fault = PositionFault::sixty;
            return;
        }
    if (sign == '-' && letter != '\0') {
        angle.fault = letter == 'N' || letter == 'E' ? PositionFault::contradicting_sign
                                                     : PositionFault::doubled_sign;
        return;
    }
    const Number &last = numbers[count - 1];
    geo::ExactAngle &value = angle.value;
    value.per_degree = per_degree[last.unit];
    value.units = 0;
    for (int i = 0; i < count; ++i)
        value.units += numbers[i].whole * (value.per_degree / per_degree[numbers[i].unit]);
    value.fraction = last.fraction;
    value.minus = sign == '-' || letter == 'S' || letter == 'W';
    angle.fault = PositionFault::none;
}

// Reads ADIF's Location of two words.
void read_location(std::string_view first, std::string_view second, Angle &angle)
{
    angle.fault = PositionFault::unreadable;
    if (first.size() != 4 || second.size() != 6)
        return;
    char text[11];
    std::memcpy(text, first.data(), 4);
    text[4] = ' ';
    std::memcpy(text + 5, second.data(), 6);
    const std::string_view location(text, sizeof text);
    angle.axis = axis_of(first[0]);
    AdifLocation read;
    if (!read_adif_location(location, angle.axis == Axis::latitude, read)) {
        if (is_digit(second[0]) && is_digit(second[1]) && second[0] >= '6')
            angle.fault = PositionFault::sixty;
        // Beyond 90 or 180 as any other angle is.
        else if (second[2] == '.' && is_digit(second[3]) && is_digit(second[4]) &&
                 is_digit(second[5]) && is_digit(first[1]) && is_digit(first[2]) &&
                 is_digit(first[3]))
            angle.fault = PositionFault::out_of_range;
        return;
    }
    angle.value.minus = read.south_west;
    angle.value.units = read.thousandths / 1000;
    angle.value.per_degree = 60;
    angle.value.fraction = second.substr(3);
    angle.fault = PositionFault::none;
}

void read_angle(const AngleWords &words, Angle &angle)
{
    if (words.location)
        read_location(words.words[0], words.words[1], angle);
    else if (words.count > 0)
        read_word(words.words, words.count, angle);
    else
        angle.fault = PositionFault::unreadable;
    // "52 31 13" is no angle of two pieces and one: say so.
    if (angle.fault == PositionFault::unreadable && words.several)
        angle.fault = PositionFault::several_angles;
}

bool within(const Angle &angle, Axis axis)
{
    return geo::exact_within(angle.value, axis == Axis::latitude ? 90 : 180);
}

}  // namespace

void read_position(const AngleWords (&angles)[2], PositionReading &reading)
{
    Angle a[2];
    read_angle(angles[0], a[0]);
    read_angle(angles[1], a[1]);
    const auto fault = [&reading](PositionFault f, int at, Axis named) {
        reading.fault = f;
        reading.at = at;
        reading.on_latitude = named == Axis::latitude;
    };
    // A text of no form is named by its place; a fault of one that has a
    // letter, by the letter.
    if (a[0].fault != PositionFault::none)
        return fault(a[0].fault, 0, a[0].axis != Axis::none ? a[0].axis : Axis::latitude);
    // The axes: the letters', the first the latitude where neither has one.
    Axis axis[2] = {a[0].axis, a[1].axis};
    const bool second = a[1].fault == PositionFault::none;
    if (axis[0] == Axis::none)
        axis[0] = second && axis[1] != Axis::none ? other(axis[1]) : Axis::latitude;
    if (!within(a[0], axis[0]))
        return fault(PositionFault::out_of_range, 0, axis[0]);
    if (!second)
        return fault(a[1].fault, 1, a[1].axis != Axis::none ? a[1].axis : other(axis[0]));
    if (axis[1] == Axis::none)
        axis[1] = other(axis[0]);
    if (axis[0] == axis[1])
        return fault(axis[0] == Axis::latitude ? PositionFault::two_latitudes
                                               : PositionFault::two_longitudes,
                     1, other(axis[1]));
    if (!within(a[1], axis[1]))
        return fault(PositionFault::out_of_range, 1, axis[1]);
    reading.fault = PositionFault::none;
    reading.latitude_at = axis[0] == Axis::latitude ? 0 : 1;
    reading.latitude = a[reading.latitude_at].value;
    reading.longitude = a[1 - reading.latitude_at].value;
}

}  // namespace zarv
