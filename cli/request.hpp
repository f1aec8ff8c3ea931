// The rules of a run, and its words turned into answers: what the words
// ask for, which are valid, and the status each answer gives. The command
// line and every line of a batch go the same road.
#ifndef ZARV_CLI_REQUEST_HPP
#define ZARV_CLI_REQUEST_HPP

#include <string_view>

#include "cli/answer.hpp"
#include "cli/format/format.hpp"
#include "cli/output/sink.hpp"
#include "cli/settings.hpp"

namespace zarv {

// The rules for answers in `format`: those it names.
const Rules &rules_for(const Format &format);

// The kind of answer that `count` words ask for under `settings`; false
// when the count asks for none (the usage text).
bool kind_for(const Settings &settings, size_t count, Kind &kind);

// The kind of every answer of a run whose settings fix it whatever the
// count (--locate, --from); false when the count decides.
bool fixed_kind(const Settings &settings, Kind &kind);

// How many words an answer of `kind` takes.
int words_for(const Settings &settings, Kind kind);

// Answers the first words of `words` as `kind`, numbered `line` (0: none),
// and writes the answer in settings.format; gives exit_report or
// exit_refused.
int respond(Kind kind, long line, const std::string_view *words, const Settings &settings,
            Sink &out);

// Writes the answer to a line of `count` words where `kind` wants another
// count; gives exit_refused.
int respond_miscount(Kind kind, long line, size_t count, const Settings &settings, Sink &out);

}  // namespace zarv

#endif
