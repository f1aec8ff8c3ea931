// A station's log: an ADIF file (.adi), or several, named or on standard
// input, written back with the distance of every contact, or answered
// record by record in a data format. Streamed: only the record being read
// is held.
#ifndef ZARV_CLI_RUN_ADIF_HPP
#define ZARV_CLI_RUN_ADIF_HPP

#include "cli/settings.hpp"
#include "cli/streams.hpp"

namespace zarv {

// Reads the logs named (settings.words), or standard input; gives the
// status of the run.
int run_adif(const Settings &settings, Streams &streams);

}  // namespace zarv

#endif
