/*
 * Turns a command line into output text and an exit status. The longer run_command reads the
 * options into one Settings, deals with help and version, checks the run, opens the output and
 * only then hands over to the mode's own run. run_request answers one set of words: it settles
 * their kind, then lets the mode respond, or passes the whole run to run_batch. Text gathers in
 * the strings of Streams, which both share.
 */
#include "cli/run/run.hpp"

#include <string_view>

#include "cli/answer/answer.hpp"
#include "cli/format/format.hpp"
#include "cli/platform/platform.hpp"
#include "cli/run/batch.hpp"
#include "cli/run/in_place.hpp"
#include "cli/run/modes.hpp"
#include "cli/run/options.hpp"
#include "cli/run/request.hpp"
#include "text/upper.hpp"

namespace zarv {

namespace {

// Wording of the usage text's last line, padded to a fixed width.
constexpr const char *attribution = "zarv - Maidenhead locator calculator";

// Appends the usage text naming the home locator; gives exit_usage.
int show_usage(const char *ownzarv, Charset charset, std::string &out)
{
    const std::string home = upper_case(home_locator(ownzarv, true));

    put_line(out, charset, "Syntax   :   ZARV Locator\n");
    put_line(out, charset, "             calculates place off locator.\n\n");
    put_line(out, charset, "             ZARV - Locator\n");
    put_line(out, charset, "             calculates distance and bearing from\n");
    put_echo(out, charset, "             >%s< to Locator.\n\n", home.c_str());
    put_line(out, charset, "             ZARV Locator1 Locator2\n");
    put_line(out, charset, "             calculates distance and bearing from\n");
    put_line(out, charset, "             Locator1 to Locator2.\n\n");
    put_line(out, charset, "The locators should be given in WW format.\n");
    // The attribution is 36 characters long, so 17 blanks follow it before the newline.
    put_line(out, charset, "%-53s\n", attribution);
    return exit_usage;
}

std::tm local_date(std::time_t now)
{
    std::tm local{};
    if (!local_calendar(now, local)) {
        // Only a time far outside any calendar gets here; date the table
        // at the epoch, a Thursday, rather than with garbage.
        local = std::tm{};
        // tm_mday counts from 1, so the zeroed struct alone would name no valid day; tm_year
        // counts from 1900 and tm_wday from Sunday as 0.
        local.tm_mday = 1;
        local.tm_wday = 4;
        local.tm_year = 70;
    }
    return local;
}

// Help that was asked for is a success, so the exit_usage that show_usage gives is dropped.
int show_help(const Settings &settings, std::string &out)
{
    put_line(out, settings.charset, "\n");
    show_usage(settings.ownzarv, settings.charset, out);
    put_line(out, settings.charset, "\n");
    put_text(out, settings.charset, options_help);
    return exit_report;
}

}  // namespace

int run_request(Settings &settings, Streams &streams)
{
    if (settings.batch)
        return run_batch(settings, streams);
    std::string &out = streams.out;
    const Rules &rules = rules_for(*settings.format);
    // Written before the words are judged, so it also precedes a usage text, even one that goes to
    // streams.err.
    if (rules.blank_line)
        put_line(out, settings.charset, "\n");
    Kind kind;
    const std::vector<const char *> &words = settings.words;
    std::string_view first[most_position_words];
    request_words(words, first);
    // The full count is passed, not the length of `first`: without --locate or --from, five words
    // are a pair, while none or three give the usage text.
    if (!kind_for(settings, first, words.size(), kind))
        return show_usage(settings.ownzarv, settings.charset,
                          rules.usage_on_out ? out : streams.err);
    // The date must be set before begin_answers and respond, which both receive these settings.
    if (rules.dated && kind == Kind::pair)
        settings.date = local_date(settings.now);
    Sink sink{out};
    begin_answers(kind, false, settings, sink);
    return settings.mode->respond(kind, 0, first, settings, sink);
}

int run_command(int argc, const char *const argv[], const char *ownzarv,
                Charset charset, std::time_t now, Streams &streams)
{
    std::string &out = streams.out;
    Settings settings;
    settings.charset = charset;
    settings.ownzarv = ownzarv;
    if (!read_options(argc, argv, settings, streams.err))
        return exit_usage;
    // Tested ahead of check_run, so help and version still answer when the other options would be
    // refused together.
    if (settings.help)
        return show_help(settings, out);
    if (settings.version) {
        out += "zarv " ZARV_VERSION "\n";
        return exit_report;
    }

    settings.now = now;
    const std::string refusal = check_run(settings);
    if (!refusal.empty()) {
        streams.err += option_error(refusal);
        return exit_usage;
    }
    const std::string in_place = refused_in_place(settings, streams);
    if (!in_place.empty()) {
        streams.err += option_error(in_place);
        return exit_usage;
    }
    std::string cause;
    // Opened after both refusals, so a refused run never reaches the output file. Without an
    // open_output callback this step is skipped and the run goes on.
    if (settings.output != nullptr && streams.open_output != nullptr &&
        !streams.open_output(streams.context, settings.output, settings.charset, cause)) {
        streams.err += std::string("zarv: cannot write ") + settings.output + ": " + cause + "\n";
        return exit_io_error;
    }
    return settings.mode->run(settings, streams);
}

int run_command(int argc, const char *const argv[], const char *ownzarv,
                Charset charset, std::time_t now, std::string &out,
                std::string &err)
{
    Streams streams;
    const int status = run_command(argc, argv, ownzarv, charset, now, streams);
    // Appended whatever the status, so text the caller already holds stays in front.
    out += streams.out;
    err += streams.err;
    return status;
}

}  // namespace zarv
