// The squares within a distance of a place (--within): the walk through
// them, nearest first, each handed to the format as it is found.
#ifndef ZARV_CLI_RUN_WITHIN_HPP
#define ZARV_CLI_RUN_WITHIN_HPP

#include "cli/settings.hpp"
#include "cli/streams.hpp"

namespace zarv {

// Answers --within for the words of the settings and writes the squares in
// its format as they are found; gives the exit status.
int run_within(const Settings &settings, Streams &streams);

}  // namespace zarv

#endif
