// The rules of a run, and its words turned into answers: what the words
// ask for, which are valid, and the status each answer gives. The command
// line and every line of a batch go the same road.
#ifndef ZARV_CLI_RUN_REQUEST_HPP
#define ZARV_CLI_RUN_REQUEST_HPP

#include <cstddef>
#include <string_view>
#include <vector>

#include "cli/answer/answer.hpp"
#include "cli/output/sink.hpp"
#include "cli/settings.hpp"
#include "text/position.hpp"

namespace zarv {

struct Format;

// How many words an answer of `kind` takes.
inline int words_for(const Settings &settings, Kind kind)
{
    return kind == Kind::coordinates || (kind == Kind::pair && settings.from != nullptr) ? 1 : 2;
}

// The kind of every answer of a run whose settings fix it whatever the
// count (--locate, --from); false when the count decides.
inline bool fixed_kind(const Settings &settings, Kind &kind)
{
    if (settings.locate)
        kind = Kind::position;
    else if (settings.from != nullptr)
        kind = Kind::pair;
    else
        return false;
    return true;
}

// The classic count of words: of four or five the last three are ignored,
// so that four are one locator and five a pair.
inline constexpr size_t ignored_words = 3;

// A position's words as a request hands them on: an array of
// most_position_words views, those after its last word views of no data
// (std::string_view()). Words of the command line and of a batch's lines
// always have data, even when empty. Gives how many there are.
inline size_t position_words(const std::string_view *words)
{
    size_t count = 0;
    while (count < most_position_words && words[count].data() != nullptr)
        ++count;
    return count;
}

// The words of the command line in that array: the first
// most_position_words of them, the rest of it views of no data.
inline void request_words(const std::vector<const char *> &given,
                          std::string_view (&words)[most_position_words])
{
    for (size_t i = 0; i < most_position_words; ++i)
        words[i] = i < given.size() ? std::string_view(given[i]) : std::string_view();
}

// Whether `count` words, the first of them in `words`, are one position's:
// two always, as they have always been; one, three or four where they read
// as one (text/position.hpp).
inline bool one_position(const std::string_view *words, size_t count)
{
    AngleWords angles[2];
    return count <= most_position_words && split_position(words, count, angles);
}

// Words yet to be read (the columns of CSV input), for kind_for: two are
// a position's, whatever they hold.
inline constexpr std::string_view no_words[most_position_words] = {};

// The kind of answer that `count` words (the first of them in `words`, up
// to most_position_words) ask for under `settings`; false when they ask
// for none (the usage text). Inline, as a batch asks it of every line.
inline bool kind_for(const Settings &settings, const std::string_view *words, size_t count,
                     Kind &kind)
{
    if (fixed_kind(settings, kind) && settings.locate)
        return one_position(words, count);
    // With --from every word is station B: one, or four.
    if (fixed_kind(settings, kind))
        return count == static_cast<size_t>(words_for(settings, kind)) ||
               count == 1 + ignored_words;
    if (count == 1 || count == 1 + ignored_words) {
        kind = Kind::coordinates;
        return true;
    }
    kind = Kind::pair;
    return count == 2 || count == 2 + ignored_words;
}

// Answers the first words of `words` as `kind`, numbered `line` (0: none),
// and writes the answer in settings.format; gives exit_report or
// exit_refused.
int respond(Kind kind, long line, const std::string_view *words, const Settings &settings,
            Sink &out);

// The sun's day at the words, as respond answers them otherwise.
int respond_sun(Kind kind, long line, const std::string_view *words, const Settings &settings,
                Sink &out);

// Writes what comes once before the answers of `kind` in the run's format
// (a header); `lines` when every answer will carry its line number.
void begin_answers(Kind kind, bool lines, const Settings &settings, Sink &out);

// Writes the answer to words of `kind` that is `fault`; gives
// exit_refused.
int respond_fault(Kind kind, long line, const Fault &fault, const Settings &settings, Sink &out);

// Writes the answer of a mode's own (Answer::fields) to words of `kind`,
// numbered `line`: its values, as many as the mode names, and where
// `fault` has an error, that (a format may write it alone); gives the
// status.
int respond_fields(Kind kind, long line, const Property *fields, const Fault &fault,
                   const Settings &settings, Sink &out);

// Writes the answer to a line of `count` words where `kind` wants another
// count; gives exit_refused.
int respond_miscount(Kind kind, long line, size_t count, const Settings &settings, Sink &out);

}  // namespace zarv

#endif
