// Batch input as CSV (--columns), as spreadsheets write it: each input's
// first row is a header, the columns asked for are found in it by name or
// number, and every other row is answered as a batch answers a line, its
// own fields written before the answer.
#ifndef ZARV_CLI_RUN_CSV_INPUT_HPP
#define ZARV_CLI_RUN_CSV_INPUT_HPP

#include "cli/settings.hpp"
#include "cli/streams.hpp"

namespace zarv {

// Answers every row of the files named (settings.words), or of standard
// input, read as CSV; gives the status of the run.
int run_csv_batch(const Settings &settings, Streams &streams);

}  // namespace zarv

#endif
