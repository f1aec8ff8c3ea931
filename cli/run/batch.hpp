// Batch: every line of the files named, or of standard input, answered as
// a command line of its own, in a data format, streamed in blocks.
#ifndef ZARV_CLI_RUN_BATCH_HPP
#define ZARV_CLI_RUN_BATCH_HPP

#include "cli/settings.hpp"
#include "cli/streams.hpp"

namespace zarv {

// Answers every line of the files named (settings.words), or of standard
// input; gives the status of the run.
int run_batch(const Settings &settings, Streams &streams);

}  // namespace zarv

#endif
