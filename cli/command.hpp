// The zarv command: everything it does between reading what the process
// gives (words, environment, clock) and writing its output.
#ifndef ZARV_CLI_COMMAND_HPP
#define ZARV_CLI_COMMAND_HPP

#include <ctime>
#include <string>

#include "cli/output.hpp"

namespace zarv {

// Exit statuses.
constexpr int exit_report = 0;       // an answer, --help or --version
constexpr int exit_refused = 1;      // a bad locator, or the same one twice
constexpr int exit_usage = 2;        // the usage text, or a bad option
constexpr int exit_write_error = 3;  // standard output could not be written

// Runs the whole command and gives its exit status; what it writes to
// standard output is appended to `out`, to standard error to `err`.
//   argc, argv  the command line, program name first
//   ownzarv     value of OWNZARV, the station's own locator, or null
//   charset     character set for the program's own glyphs
//   now         the current time; read as local time for the table's date
int run_command(int argc, const char *const argv[], const char *ownzarv,
                Charset charset, std::time_t now, std::string &out,
                std::string &err);

// Largest length of the station's own locator; a longer OWNZARV is cut.
constexpr int home_locator_length = 6;

// Fills `text` with the first six bytes of `ownzarv` (null: none),
// upper-cased, and terminates it.
void home_locator(const char *ownzarv, char (&text)[home_locator_length + 1]);

// Appends the usage text naming the home locator; gives exit_usage.
int show_usage(const char *ownzarv, Charset charset, std::string &out);

// A copy of `word` with a..z, and no other byte, upper-cased.
std::string upper_case(const char *word);

// Appends the framed position of one locator's centre, or the locator
// error; gives exit_report or exit_refused.
int show_coordinates(const char *word, Charset charset, std::string &out);

// Appends the table of distance and bearings from station A to B, dated
// `now` (local time), or the error for the first bad locator, or the notice
// that both are the same; gives exit_report or exit_refused. A word_a of
// "-" stands for the home locator taken from `ownzarv`.
int show_distance(const char *word_a, const char *word_b, const char *ownzarv,
                  const std::tm &now, Charset charset, std::string &out);

}  // namespace zarv

#endif
