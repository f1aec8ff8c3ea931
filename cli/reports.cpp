/*
 * Builds the two framed text reports on locators, one giving the coordinates of a single locator,
 * the other the distance and bearings between two. Both take the same path: words are upper-cased,
 * decoded to signed degrees, and turned into fixed-width angle text that fills a frame of code
 * page 437 bytes. A locator that does not decode ends the report before any frame is begun, with a
 * message in `out` and exit_refused, so the caller has text to show whichever status comes back.
 * The frames line up only while every field keeps its width.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli/command.hpp"
#include "geo/geo.hpp"

namespace zarv {

namespace {

constexpr const char *locator_error = "\aError in locator >%s<.\n";

// Indexed by tm_wday, which counts from Sunday as 0; `months` likewise follows tm_mon, with
// January as 0.
constexpr const char *weekdays[] = {"Sun", "Mon", "Tue", "Wed",
                                    "Thu", "Fri", "Sat"};
constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The name at `index` of `names`, or "???" for an index out of range.
template <int N>
const char *name_of(const char *const (&names)[N], int index)
{
    return index >= 0 && index < N ? names[index] : "???";
}

// Weekday, month and two-digit day of `now`, as in "Sun Sep 06".
void date_stamp(const std::tm &now, char (&stamp)[11])
{
    char full[50];
    // Gives, for example, "Sun Sep 06 14:05:09 2020" and a line end; only the first ten characters
    // are kept.
    std::snprintf(full, sizeof full, "%s %s %02d %02d:%02d:%02d %4d\n",
                  name_of(weekdays, now.tm_wday), name_of(months, now.tm_mon),
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec,
                  now.tm_year + 1900);
    std::memcpy(stamp, full, sizeof stamp - 1);
    // The copy took 3 + 1 + 3 + 1 + 2 = 10 characters and no terminator, so it is added here.
    stamp[sizeof stamp - 1] = '\0';
}

char hemisphere(double value, char positive, char negative)
{
    // Zero counts as positive, so the equator reads N and the prime meridian E.
    return value >= 0.0 ? positive : negative;
}

}  // namespace

int show_coordinates(const char *word, Charset charset, std::string &out)
{
    const std::string text = upper_case(word);
    double longitude, latitude;
    if (geo::decode_locator(text.c_str(), longitude, latitude) != 0) {
        put_echo(out, charset, locator_error, text.c_str());
        return exit_refused;
    }

    char lat[geo::angle_text_size], lon[geo::angle_text_size];
    // The sign is dropped here and comes back as the letter from hemisphere(), which therefore
    // needs the signed value.
    geo::angle_text(lat, std::fabs(latitude));
    geo::angle_text(lon, std::fabs(longitude));

    // The frame is code page 437; as UTF-8 it reads:
    //   ╔═════════════════════════════╗
    //   ║ Coordinates >JJ00AA< are :  ║
    //   ║  Latitude  :    ° 1'15" N   ║
    //   ║  Longitude :    ° 2'30" E   ║
    //   ╚═════════════════════════════╝
    put_line(out, charset, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\n");
    // The space after \xBA also ends the hex escape: a C directly behind it would be read as
    // another hex digit.
    put_echo(out, charset, "\xBA Coordinates >%s< are :  \xBA\n", text.c_str());
    put_line(out, charset, "\xBA  Latitude  :%s %c   \xBA\n", lat,
             hemisphere(latitude, 'N', 'S'));
    put_line(out, charset, "\xBA  Longitude :%s %c   \xBA\n", lon,
             hemisphere(longitude, 'E', 'W'));
    put_line(out, charset, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\n");
    return exit_report;
}

int show_distance(const char *word_a, const char *word_b, const char *ownzarv,
                  const std::tm &now, Charset charset, std::string &out)
{
    std::string text_a = upper_case(word_a);
    const std::string text_b = upper_case(word_b);
    // Only the first word may be "-" for the home locator; the result then passes the same
    // decoding and comparison as a typed one.
    if (text_a == "-") {
        char home[home_locator_length + 1];
        home_locator(ownzarv, home);
        text_a = home;
    }

    double longitude_a, latitude_a, longitude_b, latitude_b;
    if (geo::decode_locator(text_a.c_str(), longitude_a, latitude_a) != 0) {
        put_echo(out, charset, locator_error, text_a.c_str());
        return exit_refused;
    }
    if (geo::decode_locator(text_b.c_str(), longitude_b, latitude_b) != 0) {
        put_echo(out, charset, locator_error, text_b.c_str());
        return exit_refused;
    }
    // Compared after upper-casing and the home locator, so "io91wm" equals "IO91WM". Coming after
    // both decodes, two equal but bad words still get the locator error. Between identical points
    // a bearing has no meaning, so nothing is computed.
    if (text_a == text_b) {
        put_line(out, charset, "Locators are the same.\n");
        return exit_refused;
    }

    char stamp[11];
    date_stamp(now, stamp);

    double distance_km, bearing_ab, bearing_ba;
    // Takes the signed degrees; the absolute values below are for display only.
    geo::great_circle(longitude_a, latitude_a, longitude_b, latitude_b,
                      distance_km, bearing_ab, bearing_ba);

    char lon_a[geo::angle_text_size], lat_a[geo::angle_text_size];
    char lon_b[geo::angle_text_size], lat_b[geo::angle_text_size];
    char ab[geo::angle_text_size], ba[geo::angle_text_size];
    geo::angle_text(lon_a, std::fabs(longitude_a));
    geo::angle_text(lat_a, std::fabs(latitude_a));
    geo::angle_text(lon_b, std::fabs(longitude_b));
    geo::angle_text(lat_b, std::fabs(latitude_b));
    // Bearings are printed without a letter, so their row has extra spaces where the others have
    // one.
    geo::angle_text(ab, bearing_ab);
    geo::angle_text(ba, bearing_ba);

    // The frame is code page 437; as UTF-8 it reads:
    //   ╔═════════════╦══════════════════════════════╗
    //   ║ Sun Sep 06  ║   Station A      Station B   ║
    //   ╠═════════════╩══════════════════════════════╣
    //   ║ Locator     :     IO91WM         JO40HC    ║
    //   ║ Longitude   :     ° 7'30" W     8°37'30" E ║
    //   ║ Latitude    :   51°31'15" N    50° 6'15" N ║
    //   ║ Bearing     :  100°57' 3"     287°44'19"   ║
    //   ║ Distance    :     633.9 km                 ║
    //   ╚════════════════════════════════════════════╝
    put_line(out, charset, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\n");
    // One space, the ten characters of the stamp and two spaces fill the 13 columns left of the
    // tee.
    put_line(out, charset, "\xBA %s  \xBA   Station A      Station B   \xBA\n", stamp);
    put_line(out, charset, "\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB9\n");
    // Both texts decoded, so they are six plain letters and digits.
    put_line(out, charset, "\xBA Locator     :     %6s         %6s    \xBA\n",
             text_a.c_str(), text_b.c_str());
    put_line(out, charset, "\xBA Longitude   : %s %c  %s %c \xBA\n", lon_a,
             hemisphere(longitude_a, 'E', 'W'), lon_b,
             hemisphere(longitude_b, 'E', 'W'));
    put_line(out, charset, "\xBA Latitude    : %s %c  %s %c \xBA\n", lat_a,
             hemisphere(latitude_a, 'N', 'S'), lat_b,
             hemisphere(latitude_b, 'N', 'S'));
    put_line(out, charset, "\xBA Bearing     : %s    %s   \xBA\n", ab, ba);
    // Nine columns with one decimal, so 633.9 gets four leading spaces and the right border stays
    // in line.
    put_line(out, charset, "\xBA Distance    : %9.1lf km                 \xBA\n",
             distance_km);
    put_line(out, charset, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\n");
    return exit_report;
}

}  // namespace zarv
