// Everything that shapes one run of zarv besides its words: what the
// options say, and what the process gives (the character set, the date,
// the home locator). A plain value, filled by read_options and the run.
#ifndef ZARV_CLI_SETTINGS_HPP
#define ZARV_CLI_SETTINGS_HPP

#include <ctime>
#include <vector>

#include "cli/output/charset.hpp"

namespace zarv {

struct Format;

// A unit of distance: its name as written and its length in kilometres.
struct Unit {
    const char *name;
    double km;
};

// Kilometres, the unit of the classic table.
inline constexpr Unit kilometres = {"km", 1.0};

// The earth distances are measured on (--earth).
struct Earth {
    enum Kind {
        zarv_sphere,  // sphere: zarv's own, 40009 km round
        sphere,       // RADIUS: a sphere of radius_km
        wgs84,        // wgs84: the WGS84 ellipsoid
    } kind = zarv_sphere;
    double radius_km = 0;
};

// A day of the Gregorian calendar.
struct Date {
    int year = 0, month = 0, day = 0;
};

struct Settings {
    const Format *format = nullptr;  // --format; null: the run's default
    const Unit *unit = &kilometres;  // --units
    Earth earth;             // --earth
    bool long_path = false;  // --long-path: the table shows it too
    bool locate = false;     // --locate: the words are a position
    int precision = 6;       // --precision: of the locator --locate gives
    bool precision_given = false;  // --precision
    bool batch = false;      // --batch: lines of standard input
    const char *from = nullptr;  // --from: station A of every pair
    bool adif = false;           // --adif: a log on standard input
    bool adif_replace = false;   // --adif=replace: its distances made anew
    bool sun = false;            // --sun: the sun's day instead
    bool sun_date_given = false; // --date
    Date sun_date;               // --date, or today's UTC date
    bool within_given = false;   // --within: the squares within a distance
    double within = 0;           // its distance, in `unit`
    bool help = false;       // --help
    bool version = false;    // --version
    std::vector<const char *> words;  // what is left once options are out

    Charset charset = Charset::cp437;  // for the program's own glyphs
    std::tm date{};                    // local date of the table
    const char *ownzarv = nullptr;     // OWNZARV, or null when unset
};

}  // namespace zarv

#endif
