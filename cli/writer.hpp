// The output formats. Each is a writer of its own file: it formats a
// computed answer and never computes. A new format is one new file and one
// line in the list of writers.
#ifndef ZARV_CLI_WRITER_HPP
#define ZARV_CLI_WRITER_HPP

#include <string>

#include "cli/answer.hpp"
#include "cli/settings.hpp"
#include "cli/sink.hpp"

namespace zarv {

// What the answers of a run are about.
enum class Kind { coordinates, pair, position };

// Every answer function takes the number of the input line it answers, or
// 0 for the answer to the command line, which has no line number.
struct Writer {
    const char *name;
    // The framed report: six-character locators only, equal locators
    // refused, every output after one blank line, glyphs in the output
    // character set; it answers the command line only.
    bool classic;
    // Anything that comes once before the answers (a header); `lines`
    // when every answer will carry its line number.
    void (*begin)(Kind kind, bool lines, const Settings &settings, Sink &out);
    void (*coordinates)(long line, const Station &station, const Settings &settings,
                        Sink &out);
    void (*pair)(long line, const Pair &pair, const Settings &settings, Sink &out);
    void (*position)(long line, const Position &position, const Settings &settings,
                     Sink &out);
    // A line of `count` words where answers of `kind` want `wanted`.
    void (*miscount)(long line, Kind kind, int count, int wanted,
                     const Settings &settings, Sink &out);
};

extern const Writer table_writer;
extern const Writer json_writer;
extern const Writer csv_writer;

// The error of a miscounted line: "expected 2 words, got 3".
std::string miscount_text(int count, int wanted);

// The writer named `name`, or null.
const Writer *find_writer(const char *name);

// The names of all writers, for messages: "table, json, csv".
std::string writer_names();

}  // namespace zarv

#endif
