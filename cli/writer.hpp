// The output formats. Each is a writer of its own file: it formats a
// computed answer and never computes. A new format is one new file and one
// line in the list of writers.
#ifndef ZARV_CLI_WRITER_HPP
#define ZARV_CLI_WRITER_HPP

#include <string>

#include "cli/answer.hpp"
#include "cli/settings.hpp"

namespace zarv {

// What the answers of a run are about.
enum class Kind { coordinates, pair };

struct Writer {
    const char *name;
    // The framed report: six-character locators only, equal locators
    // refused, every output after one blank line, glyphs in the output
    // character set.
    bool classic;
    // Anything that comes once before the answers (a header).
    void (*begin)(Kind kind, const Settings &settings, std::string &out);
    void (*coordinates)(const Station &station, const Settings &settings,
                        std::string &out);
    void (*pair)(const Pair &pair, const Settings &settings, std::string &out);
};

extern const Writer table_writer;
extern const Writer json_writer;
extern const Writer csv_writer;

// The writer named `name`, or null.
const Writer *find_writer(const char *name);

// The names of all writers, for messages: "table, json, csv".
std::string writer_names();

}  // namespace zarv

#endif
