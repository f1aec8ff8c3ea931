// What differs between platforms, all of it: how the words and the
// environment are gathered, how standard input is read and the standard
// streams are written, and the local calendar. One file implements it for
// each platform; nothing else in zarv knows which it runs on.
#ifndef ZARV_CLI_PLATFORM_PLATFORM_HPP
#define ZARV_CLI_PLATFORM_PLATFORM_HPP

#include <ctime>
#include <string>
#include <vector>

#include "cli/output/charset.hpp"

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
};

// Reads standard input as bytes, for Streams::read; `context` is a Failure.
long read_input(void *context, char *buffer, unsigned long size);

// Whether reading standard input now would wait for more to come (a pipe
// or a terminal with nothing in it yet; never a file), for
// Streams::waits.
bool input_waits(void *context);

// Writes `out` to standard output and empties it, for Streams::flush;
// `context` is a Failure.
bool write_output(void *context, std::string &out);

// Has standard output written byte for byte from now on, no line end
// made CR LF where the platform would, for a file passed through; for
// Streams::exact.
void output_exact(void *context);

// Flushes and closes standard output; false, with `failure` set, when
// that fails.
bool close_output(Failure &failure);

// Writes `text` to standard error, where nothing can be done about a
// failure.
void write_error(const std::string &text);

// The local date and time of `now`; false when the calendar cannot give
// one (a time far outside it).
bool local_calendar(std::time_t now, std::tm &local);

}  // namespace zarv

#endif
