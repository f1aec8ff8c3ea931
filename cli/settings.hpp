// Everything that shapes one run of zarv besides its words: what the
// options say, and what the process gives (the character set, the date,
// the home locator). A plain value, filled by read_options and the run.
#ifndef ZARV_CLI_SETTINGS_HPP
#define ZARV_CLI_SETTINGS_HPP

#include <ctime>
#include <cstddef>
#include <string_view>
#include <vector>

#include "cli/output/charset.hpp"
#include "geo/iaru.hpp"
#include "text/calendar.hpp"

namespace zarv {

struct Format;
struct Property;
struct Settings;
struct Sink;
struct Streams;
enum class Kind;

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

// What the answers of a mode are, and so what a format must write to
// answer it.
enum class Answer {
    place,    // a locator, a pair of them, or a position
    sun,      // the sun's day at a place or two
    squares,  // the squares within a distance of a place
    contact,  // the records of a log
    edi,      // the contacts of an EDI log
    fields,   // a mode's own: a list of named values (Property), the same
              // names for every answer, which every format writes alike
    worked,   // the squares worked of a log's score, band by band, on a map
};

// Where a mode takes its words from.
enum class Words {
    request,  // the command line by the classic count, or with --batch
              // each line of the files named or of standard input
    place,    // one locator, or with --locate one position, on the
              // command line
    log,      // the files of a log; none: a log on standard input
};

// An option, or a state of the options, that a mode refuses, and what it
// says: "--M and --O do not go together" unless `message` says otherwise.
struct Clash {
    const char *option = nullptr;  // "batch", without its "--"; null: the end of the list
    bool (*given)(const Settings &settings) = nullptr;
    const char *message = nullptr;
};

// A mode of zarv: one row of the table of modes, which every rule of a run
// is read from, set by name as a format is. The table's order is the order
// its rules are checked in.
struct Mode {
    const char *option = nullptr;  // "sun", the option that asks for it; null: the plain answer
    // Whether it was asked for; null for a mode asked for by its option
    // alone, which takes no value (`Settings::asked`).
    bool (*asked)(const Settings &settings) = nullptr;
    Clash clashes[7] = {};  // what does not go with it, in the order it is named
    // The options that belong to this mode alone, and what each is of it:
    // "--date is the day of --sun".
    struct Own {
        const char *option = nullptr;  // null: the end of the list
        bool (*given)(const Settings &settings) = nullptr;
        const char *is = nullptr;
    } own[4] = {};
    bool sphere_only = false;  // --earth=wgs84 does not go with it
    Words words = Words::request;
    Answer answer = Answer::place;
    // What it writes without --format: the table, or null for its own
    // output, `own_output` ("the log", written back). Lines of standard
    // input are CSV.
    const Format *format = nullptr;
    const char *own_output = nullptr;
    // Where its own output has a unit of its own: why --units needs a
    // format ("a log's DISTANCE is in km, as ADIF has it").
    const char *own_unit = nullptr;
    // Gets the settings ready once they are known to go together (today's
    // date for the sun); gives a refusal's message, or null.
    const char *(*ready)(Settings &settings) = nullptr;
    int (*run)(Settings &settings, Streams &streams) = nullptr;
    // Of a mode of Words::request: answers the first words of `words` as
    // `kind`, numbered `line` (0: none), in the run's format; gives the
    // status of the answer. A position's words come as request.hpp's
    // position_words says.
    int (*respond)(Kind kind, long line, const std::string_view *words,
                   const Settings &settings, Sink &out) = nullptr;
    // Of a mode of Answer::fields: the names of its answers' values (their
    // values unused), for a header.
    const Property *fields = nullptr;
    size_t field_count = 0;
};

// Every mode, in the order their rules are checked (modes.cpp); the last
// is the plain answer, which nothing asks for.
struct ModeTable {
    const Mode *rows;
    size_t count;
    const Mode *begin() const { return rows; }
    const Mode *end() const { return rows + count; }
    const Mode &plain() const { return rows[count - 1]; }
};
extern const ModeTable modes;

struct Settings {
    // What the run does, once the options are checked: the plain answer
    // until then.
    const Mode *mode = &modes.plain();
    // The modes asked for by an option of no value of their own, by their
    // place in the table (--sun and the like).
    unsigned long asked = 0;
    const Format *format = nullptr;  // --format; null: the mode's default
    const Unit *unit = &kilometres;  // --units
    Earth earth;             // --earth
    bool long_path = false;  // --long-path: the table shows it too
    bool locate = false;     // --locate: the words are a position
    int precision = 6;       // --precision: of the locator --locate gives
    bool precision_given = false;  // --precision
    bool batch = false;      // --batch: lines of standard input
    // --columns: a batch's input is CSV whose first row is a header, and
    // these its columns the answer takes (a name, or a number from 1): a
    // locator, a pair's two, or with --locate a latitude and a longitude.
    std::string_view columns[2];
    int column_count = 0;    // 0: the input is words, as without --columns
    char separator = 0;      // --separator: of CSV input; 0: found from its header
    const char *from = nullptr;  // --from: station A of every pair
    bool adif = false;           // --adif: a log on standard input
    bool adif_replace = false;   // --adif=replace: its distances made anew
    bool quiet = false;          // --quiet: no line that sums up a log's run
    bool edi = false;            // --edi: an EDI log
    enum class EdiHow { fill, replace, check } edi_how = EdiHow::fill;  // --edi=HOW
    geo::PointRule rule = geo::PointRule::iaru;  // --rule: a contest's points
    bool rule_given = false;
    long multiplier = 1;         // --multiplier: a band's
    bool multiplier_given = false;
    // --repeats: which contacts again with a station a contest allows, by
    // its day, its mode or either; none, the default: each station once.
    enum class Repeats { none, day, mode, day_mode } repeats = Repeats::none;
    bool repeats_given = false;
    bool score = false;          // --score: a log's score, band by band
    bool sun_date_given = false; // --date
    Date sun_date;               // --date, or today's UTC date
    bool within_given = false;   // --within: the squares within a distance
    double within = 0;           // its distance, in `unit`
    const char *output = nullptr;  // --output: the file written instead of standard output
    // --features: the kinds of feature a map draws, a bit each
    // (map_kind_bit); all without it.
    unsigned features = ~0u;
    bool features_given = false;
    bool help = false;       // --help
    bool version = false;    // --version
    // Whether the command line gives an option: a word before any lone
    // "--" that begins with "--" and goes on. A lone "--" is none: it
    // only ends the options. The classic table's rules hold without one.
    bool options_given = false;
    // What is left once options are out: the words of a request, or the
    // files a batch or a log is read from.
    std::vector<const char *> words;

    Charset charset = Charset::cp437;  // for the program's own glyphs
    std::time_t now = 0;               // the time of the run
    std::tm date{};                    // local date of the table
    const char *ownzarv = nullptr;     // OWNZARV, or null when unset
};

}  // namespace zarv

#endif
