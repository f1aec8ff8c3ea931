// The options of the command line, read in one place into the settings.
#ifndef ZARV_CLI_RUN_OPTIONS_HPP
#define ZARV_CLI_RUN_OPTIONS_HPP

#include <string>

#include "cli/settings.hpp"

namespace zarv {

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
