// An output format: it writes computed answers, and decides neither what
// is valid nor the exit status: the run does, by the rules the format
// names. A format is a file and a line in the list: its file starts from
// a Format of its name alone and sets, by name, only the hooks of what it
// writes (and the rules of its answers, where they are not the data
// formats'); the list of formats (formats.cpp) names it. A hook left alone
// does nothing, and an answer whose hooks are left alone is one the format
// does not write (`writes`).
#ifndef ZARV_CLI_FORMAT_FORMAT_HPP
#define ZARV_CLI_FORMAT_FORMAT_HPP

#include <cstddef>
#include <string>

#include "cli/answer/answer.hpp"
#include "cli/answer/contact.hpp"
#include "cli/answer/edi.hpp"
#include "cli/answer/score.hpp"
#include "cli/answer/squares.hpp"
#include "cli/answer/sun.hpp"
#include "cli/format/fields.hpp"
#include "cli/output/sink.hpp"
#include "cli/settings.hpp"

namespace zarv {

// What a run in a format asks of the words and the answers: those of
// every data format, unless the format sets its own (the table does).
struct Rules {
    // Only six-character locators on a command line that gives no option
    // (Settings::options_given); with one, 2, 4, 6, 8 or 10 as elsewhere.
    bool six_only = false;
    // OWNZARV cut to its first six bytes on a command line that gives no
    // option; with one, all of it, as elsewhere.
    bool home_six = false;
    bool refuse_same = false;   // a pair of one locator twice is refused, status 1
    bool blank_line = false;    // every output begins with one blank line
    bool dated = false;         // a pair's answer carries the local date
    bool usage_on_out = false;  // the usage text for the wrong words goes to standard
                                // output, not to standard error
    bool batch = true;          // a batch may answer in it
    bool totals = false;        // a log's score of several bands ends with their total
};

// What each hook does where a format leaves it alone: nothing, and for
// grid_pair, not the quick way.
namespace unset {
void begin(Kind, bool, const Settings &, Sink &);
void coordinates(long, const Station &, const Settings &, Sink &);
void pair(long, const Pair &, const Settings &, Sink &);
void position(long, const Position &, const Settings &, Sink &);
void fault(long, Kind, const Fault &, const Settings &, Sink &);
bool grid_pair(long, const GridPair &, const Settings &, Sink &);
void begin_contacts(const Settings &, Sink &);
void contact(const Contact &, const Settings &, Sink &);
void begin_edi(const Settings &, Sink &);
void edi(const EdiContact &, const Settings &, Sink &);
void sun(long, Kind, const SunAnswer &, const Settings &, Sink &);
void end(bool, const Settings &, Sink &);
void begin_within(const WithinCentre &, const Settings &, Sink &);
void within(const WithinSquare &, const Settings &, Sink &);
void end_within(const WithinCentre &, long, const Settings &, Sink &);
void begin_fields(const Property *, size_t, bool, const Settings &, Sink &);
void fields(long, Kind, const Property *, size_t, const Fault &, const Settings &, Sink &);
void begin_worked(const Settings &, Sink &);
void worked(const WorkedSquare &, const Settings &, Sink &);
}  // namespace unset

// Every answer function takes the number of the input line it answers, or
// 0 for the answer to the command line, which has no line number.
struct Format {
    const char *name;
    Rules rules;
    bool map = false;  // a map: --features chooses the kinds of feature it draws
    // Anything that comes once before the answers of `kind` (a header);
    // `lines` when every answer will carry its line number.
    void (*begin)(Kind kind, bool lines, const Settings &settings, Sink &out) = unset::begin;
    // An answer with a value, of each kind (Answer::place).
    void (*coordinates)(long line, const Station &station, const Settings &settings,
                        Sink &out) = unset::coordinates;
    void (*pair)(long line, const Pair &pair, const Settings &settings,
                 Sink &out) = unset::pair;
    void (*position)(long line, const Position &position, const Settings &settings,
                     Sink &out) = unset::position;
    // An answer of `kind` that is an error.
    void (*fault)(long line, Kind kind, const Fault &fault, const Settings &settings,
                  Sink &out) = unset::fault;
    // The same bytes as `pair` for a pair from the grid's tables, written
    // the quick way; false, and nothing written, when a number is one the
    // quick way does not write, and always where the format has no quick
    // way.
    bool (*grid_pair)(long line, const GridPair &pair, const Settings &settings,
                      Sink &out) = unset::grid_pair;
    // The answer to one record of a log (--adif), and what comes once
    // before the first.
    void (*begin_contacts)(const Settings &settings, Sink &out) = unset::begin_contacts;
    void (*contact)(const Contact &contact, const Settings &settings,
                    Sink &out) = unset::contact;
    // The answer to one QSO record of an EDI log (--edi), and what comes
    // once before the first.
    void (*begin_edi)(const Settings &settings, Sink &out) = unset::begin_edi;
    void (*edi)(const EdiContact &contact, const Settings &settings, Sink &out) = unset::edi;
    // The sun's day (--sun) as the answer of `kind`.
    void (*sun)(long line, Kind kind, const SunAnswer &answer, const Settings &settings,
                Sink &out) = unset::sun;
    // What comes once after the answers of a run of lines or of a log (the
    // end of a collection), `begun` when `begin` or `begin_contacts` came
    // before.
    void (*end)(bool begun, const Settings &settings, Sink &out) = unset::end;
    // The squares within a distance (--within): what comes before the
    // first, each square, nearest first, and what comes after the last of
    // `count`.
    void (*begin_within)(const WithinCentre &centre, const Settings &settings,
                         Sink &out) = unset::begin_within;
    void (*within)(const WithinSquare &square, const Settings &settings,
                   Sink &out) = unset::within;
    void (*end_within)(const WithinCentre &centre, long count, const Settings &settings,
                       Sink &out) = unset::end_within;

    // An answer of a mode's own (Answer::fields), a list of named values:
    // what comes once before the first (a header of their names), and each
    // answer to words of `kind`, or, where `fault` has an error, why it
    // has no values.
    void (*begin_fields)(const Property *fields, size_t count, bool lines,
                         const Settings &settings, Sink &out) = unset::begin_fields;
    void (*fields)(long line, Kind kind, const Property *fields, size_t count,
                   const Fault &fault, const Settings &settings,
                   Sink &out) = unset::fields;

    // The squares worked of a log's score (--score) on a map: what comes
    // once before the first, and each square of a band; `end` comes after
    // the last.
    void (*begin_worked)(const Settings &settings, Sink &out) = unset::begin_worked;
    void (*worked)(const WorkedSquare &square, const Settings &settings,
                   Sink &out) = unset::worked;

    explicit constexpr Format(const char *format_name) : name(format_name) {}
};

// The rules for answers in `format`: those it names.
constexpr const Rules &rules_for(const Format &format)
{
    return format.rules;
}

// The locators a run takes in settings.format, by its rules and whether
// the command line gives an option.
inline Takes locators_taken(const Settings &settings)
{
    const Rules &rules = rules_for(*settings.format);
    return {rules.six_only && !settings.options_given, rules.home_six && !settings.options_given};
}

extern const Format table_format;
extern const Format json_format;
extern const Format csv_format;
extern const Format geojson_format;
extern const Format kml_format;

// The format named `name`, or null.
const Format *find_format(const char *name);

// Whether `format` writes `answer`: whether it set the hooks that write it;
// with `lines`, in answer to a run of lines (--batch) too.
bool writes(const Format &format, Answer answer, bool lines = false);

// Whether `format` writes a pair from the grid's tables the quick way, so
// that the grid's answer is worth making.
bool writes_grid_pairs(const Format &format);

// The names of the map formats, for messages: "geojson or kml".
std::string map_format_names();

// The names of all formats, for messages: "table, json, csv, geojson, kml".
std::string format_names();

// The names of the formats that write `answer` (with `lines`, in answer to
// a run of lines), in the order of the list, for messages: "json, csv,
// geojson or kml".
std::string format_names_writing(Answer answer, bool lines = false);

// Why a latitude or longitude is refused, as every format words it
// after the fault itself: "minutes and seconds must be below 60"; empty
// for Reason::none.
const char *reason_text(Reason reason);

// The words of an error in the data formats: "invalid locator",
// "expected 2 words, got 3", "invalid latitude: two latitudes and no
// longitude".
std::string error_text(const Fault &fault);

}  // namespace zarv

#endif
