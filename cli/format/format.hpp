// An output format: it writes computed answers and never decides what is
// valid, whether a pair of one locator is refused, or the exit status
// (those are the rules of the run, cli/run/). A format is a file of its
// own, which sets the answers it writes by name, and a line in the list
// of formats (formats.cpp).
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

// What a run's format asks of the words and the answers: the data
// formats' rules, unless a format sets its own.
struct Rules {
    bool six_only = false;      // only six-character locators (and OWNZARV cut to six)
    bool refuse_same = false;   // a pair of one locator twice is refused, status 1
    bool blank_line = false;    // every output begins with one blank line
    bool dated = false;         // a pair's answer carries the local date
    bool usage_on_out = false;  // the usage text for the wrong words goes to
                                // standard output, not to standard error
    bool lines = true;          // it answers a run of lines (--batch)
};

// What a format writes, by name: start from Format{"name"} and set the
// answers it writes. The hooks that come before and after answers do
// nothing unless set; an answer left unset is one the format does not
// write, and a mode that needs it is refused with that format before it
// runs (writes()), so no hook is ever called unset.
//
// Every answer function takes the number of the input line it answers, or
// 0 for the answer to the command line, which has no line number.
struct Format {
    // Does nothing, for the hooks a format leaves unset.
    template <class... Any>
    static constexpr void nothing(Any...) {}

    const char *name;
    Rules rules = {};
    // Anything that comes once before the answers of `kind` (a header);
    // `lines` when every answer will carry its line number.
    void (*begin)(Kind kind, bool lines, const Settings &settings, Sink &out) =
        nothing<Kind, bool, const Settings &, Sink &>;
    // An answer with a value, of each kind, and an answer of `kind` that
    // is an error: the answers to locators and positions (Answer::place).
    void (*coordinates)(long line, const Station &station, const Settings &settings,
                        Sink &out) = nullptr;
    void (*pair)(long line, const Pair &pair, const Settings &settings, Sink &out) = nullptr;
    void (*position)(long line, const Position &position, const Settings &settings,
                     Sink &out) = nullptr;
    void (*fault)(long line, Kind kind, const Fault &fault, const Settings &settings,
                  Sink &out) = nullptr;
    // The same bytes as `pair` for a pair from the grid's tables, written
    // the quick way; false, and nothing written, when a number is one the
    // quick way does not write. Unset: every pair is written by `pair`.
    bool (*grid_pair)(long line, const GridPair &pair, const Settings &settings,
                      Sink &out) = nullptr;
    // The answer to one record of a log (--adif), and what comes once
    // before the first.
    void (*begin_contacts)(const Settings &settings, Sink &out) =
        nothing<const Settings &, Sink &>;
    void (*contact)(const Contact &contact, const Settings &settings, Sink &out) = nullptr;
    // The sun's day (--sun) as the answer of `kind`.
    void (*sun)(long line, Kind kind, const SunAnswer &answer, const Settings &settings,
                Sink &out) = nullptr;
    // What comes once after the answers of a run of lines or of a log (the
    // end of a collection), `begun` when `begin` or `begin_contacts` came
    // before.
    void (*end)(bool begun, const Settings &settings, Sink &out) =
        nothing<bool, const Settings &, Sink &>;
    // The squares within a distance (--within): what comes before the
    // first, each square, nearest first, and what comes after the last of
    // `count`.
    void (*begin_within)(const WithinCentre &centre, const Settings &settings, Sink &out) =
        nothing<const WithinCentre &, const Settings &, Sink &>;
    void (*within)(const WithinSquare &square, const Settings &settings, Sink &out) = nullptr;
    void (*end_within)(const WithinCentre &centre, long count, const Settings &settings,
                       Sink &out) = nothing<const WithinCentre &, long, const Settings &, Sink &>;
};

// The rules for answers in `format`.
constexpr const Rules &rules_for(const Format &format)
{
    return format.rules;
}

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
