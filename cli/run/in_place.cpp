#include "cli/run/in_place.hpp"

#include <cstring>

#include "cli/format/format.hpp"

namespace zarv {

namespace {

// Whether the run reads whole inputs: files named, or standard input.
bool reads_inputs(const Settings &settings)
{
    return settings.batch || (settings.mode != nullptr && settings.mode->words == Words::log);
}

// Whether what the run writes is its input again: a log written back in
// its own format, filled in or replaced.
bool writes_input_back(const Settings &settings)
{
    return settings.mode != nullptr && settings.mode->own_output != nullptr &&
           settings.format == nullptr && !settings.score &&
           !(settings.edi && settings.edi_how == Settings::EdiHow::check);
}

// What the run would put in the input's place, for the message.
std::string written_instead(const Settings &settings)
{
    if (settings.score)
        return "the score";
    if (settings.edi && settings.edi_how == Settings::EdiHow::check)
        return "the check's findings";
    if (settings.format != nullptr)
        return std::string("its answers in ") + settings.format->name;
    return "its answers";
}

}  // namespace

std::string refused_in_place(const Settings &settings, const Streams &streams)
{
    if (settings.output == nullptr || streams.same_file == nullptr || !reads_inputs(settings))
        return "";
    // The inputs as the run reads them: the files named, standard input
    // where none is or for "-".
    const char *standard_input[] = {"-"};
    const char *const *begin = settings.words.empty() ? standard_input : settings.words.data();
    const size_t count = settings.words.empty() ? 1 : settings.words.size();
    for (size_t i = 0; i < count; ++i) {
        const char *input = std::strcmp(begin[i], "-") == 0 ? nullptr : begin[i];
        const Sameness same = streams.same_file(streams.context, settings.output, input);
        if (same == Sameness::none)
            continue;
        const std::string named = std::string("--output names ") + settings.output + ", " +
                                  (input != nullptr ? "which this run reads"
                                                    : "which is this run's standard input");
        if (same == Sameness::written)
            return named + ", and would write into it as it reads it; name another file";
        // Written back, a log takes its own place; with other inputs (or
        // itself twice) it would take theirs in too.
        if (writes_input_back(settings) && count == 1)
            continue;
        if (writes_input_back(settings))
            return named + " among other inputs, and would put them all in its place; name "
                           "another file, or name it alone";
        return named + ", and would put " + written_instead(settings) +
               " in its place; name another file (only a log that --adif or --edi writes "
               "back may take the place of its input)";
    }
    return "";
}

}  // namespace zarv
