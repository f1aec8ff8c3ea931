// An output format: it writes computed answers and never decides what is
// valid, whether a pair of one locator is refused, or the exit status
// (those are the rules of the run). Each format is a file of its own and
// one line in the list of formats (formats.cpp).
#ifndef ZARV_CLI_FORMAT_FORMAT_HPP
#define ZARV_CLI_FORMAT_FORMAT_HPP

#include <string>

#include "cli/answer/answer.hpp"
#include "cli/answer/contact.hpp"
#include "cli/answer/sun.hpp"
#include "cli/answer/squares.hpp"
#include "cli/output/sink.hpp"
#include "cli/settings.hpp"

namespace zarv {

// What a run's format asks of the words and the answers.
struct Rules {
    bool six_only;       // only six-character locators (and OWNZARV cut to six)
    bool refuse_same;    // a pair of one locator twice is refused, status 1
    bool blank_line;     // every output begins with one blank line
    bool dated;          // a pair's answer carries the local date
    bool usage_on_out;   // the usage text for the wrong words goes to standard
                         // output, not to standard error
    bool batch;          // a batch may answer in it
};

// The framed table's rules, which have always been those of zarv, and
// those of every data format.
inline constexpr Rules table_rules = {true, true, true, true, true, false};
inline constexpr Rules data_rules = {false, false, false, false, false, true};

// The rules for answers in `format`.
const Rules &rules_for(const Format &format);

// Every answer function takes the number of the input line it answers, or
// 0 for the answer to the command line, which has no line number.
struct Format {
    const char *name;
    // Anything that comes once before the answers of `kind` (a header);
    // `lines` when every answer will carry its line number.
    void (*begin)(Kind kind, bool lines, const Settings &settings, Sink &out);
    // An answer with a value, of each kind.
    void (*coordinates)(long line, const Station &station, const Settings &settings,
                        Sink &out);
    void (*pair)(long line, const Pair &pair, const Settings &settings, Sink &out);
    void (*position)(long line, const Position &position, const Settings &settings,
                     Sink &out);
    // An answer of `kind` that is an error.
    void (*fault)(long line, Kind kind, const Fault &fault, const Settings &settings,
                  Sink &out);
    // The same bytes as `pair` for a pair from the grid's tables, written
    // the quick way; false, and nothing written, when a number is one the
    // quick way does not write. Null: the format writes every pair by
    // `pair`.
    bool (*grid_pair)(long line, const GridPair &pair, const Settings &settings, Sink &out);
    // The answer to one record of a log (--adif), and what comes once
    // before the first. Null: the format answers no log.
    void (*begin_contacts)(const Settings &settings, Sink &out);
    void (*contact)(const Contact &contact, const Settings &settings, Sink &out);
    // The sun's day (--sun) as the answer of `kind`.
    void (*sun)(long line, Kind kind, const SunAnswer &answer, const Settings &settings,
                Sink &out);
    // What comes once after the answers of a run of lines or of a log (the
    // end of a collection), `begun` when `begin` or `begin_contacts` came
    // before. Null: nothing.
    void (*end)(bool begun, const Settings &settings, Sink &out);
    // The squares within a distance (--within): what comes before the
    // first, each square, nearest first, and what comes after the last of
    // `count`.
    void (*begin_within)(const WithinCentre &centre, const Settings &settings, Sink &out);
    void (*within)(const WithinSquare &square, const Settings &settings, Sink &out);
    void (*end_within)(const WithinCentre &centre, long count, const Settings &settings,
                       Sink &out);
};

extern const Format table_format;
extern const Format json_format;
extern const Format csv_format;
extern const Format geojson_format;
extern const Format kml_format;

// The format named `name`, or null.
const Format *find_format(const char *name);

// The names of all formats, for messages: "table, json, csv, geojson, kml".
std::string format_names();

// Whether `format` writes answers of `answer`, and with `lines` a run of
// lines of standard input.
bool writes(const Format &format, Answer answer, bool lines);

// The names of the formats that write `answer` (with `lines`, as a run of
// lines), for messages: "json, csv, geojson or kml".
std::string format_names(Answer answer, bool lines);

// The words of an error in the data formats: "invalid locator",
// "expected 2 words, got 3".
std::string error_text(const Fault &fault);

}  // namespace zarv

#endif
