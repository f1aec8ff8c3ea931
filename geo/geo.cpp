#include "geo/geo.hpp"

#include <cmath>
#include <cstdio>

namespace geo {

namespace {

// One row per character of a locator: the range it may take and how many
// subsquares one step of it spans. Longitude subsquares are 1/12 degree,
// latitude subsquares 1/24 degree.
struct Place {
    char first;
    char last;
    int subsquares;
};

constexpr int locator_length = 6;

// Characters 1, 3, 5 carry longitude; 2, 4, 6 latitude.
constexpr Place places[locator_length] = {
    {'A', 'R', 20 * 12},  // longitude field, 20 degrees
    {'A', 'R', 10 * 24},  // latitude field, 10 degrees
    {'0', '9', 2 * 12},   // longitude square, 2 degrees
    {'0', '9', 1 * 24},   // latitude square, 1 degree
    {'A', 'X', 1},        // longitude subsquare, 5 minutes
    {'A', 'X', 1},        // latitude subsquare, 2.5 minutes
};

constexpr double pi = 3.141592653589793;
constexpr double degree = pi / 180.0;

}  // namespace

int decode_locator(const char *text, double &longitude, double &latitude)
{
    // Subsquare counts from the south-west corner of the grid. A text
    // shorter than six characters fails at its terminator, which lies in
    // no range; one longer fails at its seventh character.
    int index[2] = {0, 0};
    for (int i = 0; i < locator_length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const Place &p = places[i];
        // Below the range the difference wraps round to a large number.
        const unsigned offset = static_cast<unsigned>(c - static_cast<unsigned char>(p.first));
        if (offset > static_cast<unsigned>(p.last - p.first))
            return 1;
        index[i % 2] += static_cast<int>(offset) * p.subsquares;
    }
    if (text[locator_length] != '\0')
        return 1;

    // The centre of subsquare i, counted from -180 degrees in steps of
    // 1/12 degree, is -180 + (2i + 1)/24: one integer over one division,
    // so the result is the double nearest to the exact centre.
    longitude = (2 * index[0] + 1 - 180 * 24) / 24.0;
    latitude = (2 * index[1] + 1 - 90 * 48) / 48.0;
    return 0;
}

char *angle_text(char *out, double value)
{
    if (!std::isfinite(value)) {
        std::snprintf(out, angle_text_size, "   ?\xF8 ?' ?\"");
        return out;
    }

    // The small addend lets a value that binary fractions hold just below
    // a whole second (most subsquare centres) print as that second.
    const double reduced = std::fmod(value + 1e-8, 360.0);
    const int degrees = static_cast<int>(reduced);
    const double minutes = std::fabs(std::fmod(reduced, 1.0) * 60.0);
    const double seconds = std::fmod(minutes, 1.0) * 60.0;

    // Precision 0 makes a zero part print as blanks only.
    std::snprintf(out, angle_text_size, "%4.0d\xF8%2.0d'%2.0d\"", degrees,
                  static_cast<int>(minutes), static_cast<int>(seconds));
    return out;
}

void great_circle(double longitude_a, double latitude_a, double longitude_b,
                  double latitude_b, double &distance_km, double &bearing_ab,
                  double &bearing_ba)
{
    const double phi_a = latitude_a * degree;
    const double phi_b = latitude_b * degree;
    const double dlambda = (longitude_b - longitude_a) * degree;

    const double sin_a = std::sin(phi_a), cos_a = std::cos(phi_a);
    const double sin_b = std::sin(phi_b), cos_b = std::cos(phi_b);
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

    const double central = std::atan2(std::hypot(east_at_a, north_at_a), along);
    distance_km = central * earth_circumference_km / 2.0 / pi;

    const auto course = [](double y, double x) {
        double c = std::atan2(y, x) / degree;
        if (c < 0.0)
            c += 360.0;
        // A tiny negative angle rounds up to 360 itself.
        return c >= 360.0 ? c - 360.0 : c;
    };
    bearing_ab = course(east_at_a, north_at_a);
    bearing_ba = course(east_at_b, north_at_b);
}

}  // namespace geo
