// The zarv command: everything it does between reading what the process
// gives (words, environment, clock) and writing its output.
#ifndef ZARV_CLI_RUN_RUN_HPP
#define ZARV_CLI_RUN_RUN_HPP

#include <ctime>
#include <string>

#include "cli/output/charset.hpp"
#include "cli/status.hpp"
#include "cli/streams.hpp"

namespace zarv {

// Runs the whole command and gives its exit status; what it writes to
// standard output is appended to streams.out, to standard error to
// streams.err.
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

}  // namespace zarv

#endif
