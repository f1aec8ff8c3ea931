// Everything that shapes one run of zarv besides its words: the options of
// the command line, read in one place, and what the process gives (the
// character set, the date, the home locator).
#ifndef ZARV_CLI_SETTINGS_HPP
#define ZARV_CLI_SETTINGS_HPP

#include <ctime>
#include <string>
#include <vector>

#include "cli/output.hpp"

namespace zarv {

struct Writer;

// A unit of distance: its name as written and its length in kilometres.
struct Unit {
    const char *name;
    double km;
};

// Kilometres, the unit of the classic table.
extern const Unit kilometres;

struct Settings {
    const Writer *writer = nullptr;  // --format; null: the run's default
    const Unit *unit = &kilometres;        // --units
    bool long_path = false;  // --long-path: the table shows it too
    bool locate = false;     // --locate: the words are a position
    int precision = 6;       // --precision: of the locator --locate gives
    bool batch = false;      // --batch: lines of standard input
    const char *from = nullptr;  // --from: station A of every pair
    bool help = false;       // --help
    bool version = false;    // --version
    std::vector<const char *> words;  // what is left once options are out

    Charset charset = Charset::cp437;  // for the program's own glyphs
    std::tm date{};                    // local date of the table
    const char *ownzarv = nullptr;     // OWNZARV, or null when unset
};

// Reads the options among the words argv[1] .. argv[argc - 1] into
// `settings`, and the other words, in order, into settings.words. Gives
// true, or false with a message for standard error in `error`. Reading
// stops at --help or --version.
bool read_options(int argc, const char *const argv[], Settings &settings,
                  std::string &error);

// The message for standard error about a mistake in the options, with the
// pointer to --help.
std::string option_error(const std::string &message);

// The options, as --help lists them.
extern const char *const options_help;

}  // namespace zarv

#endif
