// What differs between platforms, all of it: how the words and the
// environment are gathered, how input is read (standard input or a file
// named) and output written (standard output, or a file named, replaced
// in one step), how standard error is written, and the local calendar. One file implements it for
// each platform; nothing else in zarv knows which it runs on.
#ifndef ZARV_CLI_PLATFORM_PLATFORM_HPP
#define ZARV_CLI_PLATFORM_PLATFORM_HPP

#include <ctime>
#include <string>
#include <vector>

#include "cli/output/charset.hpp"
#include "cli/streams.hpp"

namespace zarv {

// What the process gives, as the command takes it: on Windows the words
// and the environment are the characters typed, held as UTF-8.
struct Process {
    std::vector<const char *> argv;  // the program's name first, null-terminated
    const char *ownzarv = nullptr;   // null when OWNZARV is not set
    Charset charset = Charset::cp437;  // for the program's own glyphs
    std::vector<std::string> texts;  // what argv and ownzarv point into, where
                                     // they had to be converted
};

void gather_process(int argc, char *argv[], Process &process);

// The first failure of a read or a write, for the message.
struct Failure {
    const char *what = nullptr;  // "read" or "write"; null: none
    std::string cause;
    std::string file;  // the file named where it failed; empty: a standard stream
};

// Input is standard input until a file is opened in its place.

// Has `read_input` read the file `name` from now on, or standard input
// again where `name` is "-"; for Streams::open. False, with `cause` set
// (a directory is refused here, as it cannot be read), when it cannot be
// opened; input is then at its end until another is opened.
bool open_input(void *context, const char *name, std::string &cause);

// Reads the input as bytes, for Streams::read; `context` is a Failure.
long read_input(void *context, char *buffer, unsigned long size);

// Whether reading the input now would wait for more to come (a pipe or a
// terminal with nothing in it yet; never a file), for Streams::waits.
bool input_waits(void *context);

// Output is standard output unless a file is opened for it.

// Has the output go to the file `name` instead, for Streams::open_output:
// to a new file beside it, which close_output puts in its place in one
// step, so that a reader (or the input of this very run) never sees it
// half written and a failure, or a signal that ends the run, leaves it as
// it was; a name that is not a plain file (a device, a pipe, a descriptor
// such as /dev/stdout) is written straight. `charset` becomes that of the
// program's own glyphs in a file, where it is not that of standard
// output. False, with `cause` set, when it cannot be created.
bool open_output(void *context, const char *name, Charset &charset, std::string &cause);

// Whether the file `output` names is the input `input` names (standard
// input where null), by the files themselves; for Streams::same_file.
Sameness same_file(void *context, const char *output, const char *input);

// Whether the output is a file named that replaces the one there (or
// takes its place) at the end: only then is a file left as it was when
// the run fails.
bool output_replaces();

// Writes `out` to the output and empties it, for Streams::flush;
// `context` is a Failure.
bool write_output(void *context, std::string &out);

// Has the output written byte for byte from now on, no line end made CR
// LF where the platform would, for a file passed through; for
// Streams::exact.
void output_exact(void *context);

// Flushes and closes the output, a named file put in its place, keeping
// the permissions of the one it replaces; false, with `failure` set, when
// that fails, and a named file is then left as it was.
bool close_output(Failure &failure);

// Closes the output of a run that failed or was refused: a named file is
// left as it was, and the output is standard output again. Gives the
// file's name, or empty for standard output.
std::string abandon_output();

// Writes `text` to standard error, where nothing can be done about a
// failure.
void write_error(const std::string &text);

// The local date and time of `now`; false when the calendar cannot give
// one (a time far outside it).
bool local_calendar(std::time_t now, std::tm &local);

}  // namespace zarv

#endif
