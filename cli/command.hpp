// The zarv command: everything it does between reading what the process
// gives (words, environment, clock) and writing its output.
#ifndef ZARV_CLI_COMMAND_HPP
#define ZARV_CLI_COMMAND_HPP

#include <ctime>
#include <string>
#include <string_view>

#include "cli/output.hpp"
#include "cli/settings.hpp"
#include "cli/sink.hpp"
#include "cli/writer.hpp"

namespace zarv {

// Exit statuses.
constexpr int exit_report = 0;       // an answer, --help or --version
constexpr int exit_refused = 1;      // a bad locator, or the same one twice
constexpr int exit_usage = 2;        // the usage text, or a bad option
constexpr int exit_write_error = 3;  // output could not be written (or input read)

// The standard streams of a run. The command appends what it writes to
// `out` and `err`; a batch run reads standard input through `read` and
// hands `out` to `flush` in blocks as it goes, so that it streams, and
// whenever reading would wait.
struct Streams {
    std::string out, err;
    // Reads up to `size` bytes into `buffer`; gives how many, 0 at the end
    // of the input, or -1 when it cannot be read. Null: no input.
    long (*read)(void *context, char *buffer, unsigned long size) = nullptr;
    // Whether a read now would wait for more input to come. Null: never.
    bool (*waits)(void *context) = nullptr;
    // Writes `out` and empties it; gives false when writing failed. Null:
    // `out` is kept whole for the caller.
    bool (*flush)(void *context, std::string &out) = nullptr;
    void *context = nullptr;
};

// Runs the whole command and gives its exit status; what it writes to
// standard output is appended to `out`, to standard error to `err`.
//   argc, argv  the command line, program name first
//   ownzarv     value of OWNZARV, the station's own locator, or null
//   charset     character set for the program's own glyphs
//   now         the current time; read as local time for the table's date
int run_command(int argc, const char *const argv[], const char *ownzarv,
                Charset charset, std::time_t now, Streams &streams);

// The same without standard input, the output kept in `out` and `err`.
int run_command(int argc, const char *const argv[], const char *ownzarv,
                Charset charset, std::time_t now, std::string &out,
                std::string &err);

// Between the command line and the batch of lines: one set of words is
// answered the same way from both.

// The kind of answer `count` words ask for under `settings`; false when
// the count asks for none (the usage text).
bool kind_for(const Settings &settings, size_t count, Kind &kind);

// How many words an answer of `kind` takes.
int words_for(const Settings &settings, Kind kind);

// Answers the first words of `words` as `kind` through settings.writer,
// numbered `line` (0: none); gives exit_report or exit_refused.
int answer_words(Kind kind, long line, const std::string_view *words,
                 const Settings &settings, Sink &out);

// Answers every line of standard input; gives the status of the run.
int run_batch(const Settings &settings, Streams &streams);

// Fills `text` with the first six bytes of `ownzarv` (null: none),
// upper-cased, and terminates it: the home locator of the usage text.
void home_locator(const char *ownzarv, char (&text)[table_home_length + 1]);

// Appends the usage text naming the home locator; gives exit_usage.
int show_usage(const char *ownzarv, Charset charset, std::string &out);

// `c` upper-cased when it is one of a..z; every other byte, whatever a
// locale makes of it, stays.
char upper_letter(char c);

// A copy of `word` with a..z, and no other byte, upper-cased.
std::string upper_case(std::string_view word);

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
