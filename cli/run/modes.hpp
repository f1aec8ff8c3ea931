// The rules of a run, read from the table of modes (settings.hpp): which
// mode the options ask for, whether they go together, and what runs it.
#ifndef ZARV_CLI_RUN_MODES_HPP
#define ZARV_CLI_RUN_MODES_HPP

#include <string>
#include <string_view>

#include "cli/settings.hpp"
#include "cli/streams.hpp"

namespace zarv {

// Whether the options ask for `mode` (the plain answer: always).
bool asked_for(const Mode &mode, const Settings &settings);

// The mode whose option is `name` ("sun"), or null.
const Mode *find_mode(std::string_view name);

// Asks for `mode`, one of those its option alone asks for (whose `asked`
// is null).
void ask_for(const Mode &mode, Settings &settings);

// The mode the options ask for: the first of the table asked for, or the
// plain answer.
const Mode &mode_of(const Settings &settings);

// Checks the options against the table of modes, and sets the run's mode
// and format (and what the mode readies, such as today's date for the
// sun); gives why they are refused, or nothing.
std::string check_run(Settings &settings);

// The request's words answered on the command line, or with --batch every
// line of standard input: the runner of the plain answer and the sun.
int run_request(Settings &settings, Streams &streams);

}  // namespace zarv

#endif
