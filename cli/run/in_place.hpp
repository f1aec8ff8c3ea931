// Where --output may name one of the run's own inputs: only where the run
// writes that input back, a log filled in or replaced in its own format.
// Anything else would put its answers in the place of what it read.
#ifndef ZARV_CLI_RUN_IN_PLACE_HPP
#define ZARV_CLI_RUN_IN_PLACE_HPP

#include <string>

#include "cli/settings.hpp"
#include "cli/streams.hpp"

namespace zarv {

// Why --output is refused, as it names an input of the run that the run
// does not write back; empty where it is not refused. Nothing is read or
// written to find out.
std::string refused_in_place(const Settings &settings, const Streams &streams);

}  // namespace zarv

#endif
