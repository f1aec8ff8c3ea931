// The scores of a log (--score with --edi or --adif), written once it is
// read: a band's summary an answer, in the run's format.
#ifndef ZARV_CLI_RUN_SCORE_HPP
#define ZARV_CLI_RUN_SCORE_HPP

#include "cli/answer/score.hpp"
#include "cli/output/sink.hpp"
#include "cli/settings.hpp"

namespace zarv {

// The names of a band's values, for the table of modes.
extern const Property score_names[];
extern const size_t score_name_count;

void write_scores(const Scores &scores, const Settings &settings, Sink &sink);

}  // namespace zarv

#endif
