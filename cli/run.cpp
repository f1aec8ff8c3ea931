/*
 * Turns one command line into an answer or a refusal. read_options fills a Settings, and
 * run_command then checks the combinations that show only once the options are all read. Each
 * request leaves by one road: help, version, --within, --adif, --batch or a single answer. The
 * Settings is shared and still changing on the way, as the default format, the day of --sun and
 * the table's date are filled in just before the code that reads them. Text is gathered in the out
 * and err strings of Streams, and the int handed back is the exit status.
 */
#include "cli/run.hpp"

#include <string_view>

#include "cli/adif.hpp"
#include "cli/answer.hpp"
#include "cli/batch.hpp"
#include "cli/options.hpp"
#include "cli/platform/platform.hpp"
#include "cli/request.hpp"
#include "cli/sun.hpp"
#include "cli/within.hpp"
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
    // The attribution has 36 characters, so %-53s adds 17 spaces on its right.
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
        // A zeroed tm would have day 0, which no month has. tm_wday counts from Sunday as 0, so 4
        // is Thursday, and tm_year counts from 1900, so 70 is 1970.
        local.tm_mday = 1;
        local.tm_wday = 4;
        local.tm_year = 70;
    }
    return local;
}

int show_help(const Settings &settings, std::string &out)
{
    put_line(out, settings.charset, "\n");
    // The exit_usage that show_usage gives is dropped: help that was asked for is an answer, and
    // ends with exit_report.
    show_usage(settings.ownzarv, settings.charset, out);
    put_line(out, settings.charset, "\n");
    put_text(out, settings.charset, options_help);
    return exit_report;
}

// A mistake in the options that only shows once they are all read.
int refuse(Streams &streams, const std::string &message)
{
    // Gives the status as well, so that a check can name its mistake and leave in one return
    // statement.
    streams.err += option_error(message);
    return exit_usage;
}

// Why a station given by --from is refused.
std::string from_fault(const Fault &fault)
{
    return fault.error == Error::invalid_locator ? "it is no locator" : error_text(fault);
}

// The message for a station given by --from that is no locator; empty
// when it is one, or when none is given.
std::string refused_from(const Settings &settings, bool six_only)
{
    if (settings.from == nullptr)
        return "";
    // The station is answered on its own, just to learn its fault before anything is computed from
    // it. Callers take the empty string as leave to go on.
    Station a;
    answer_first(settings.from, six_only, settings, a);
    if (a.error == Error::none)
        return "";
    return "invalid value '" + std::string(a.input) + "' for option '--from'; " +
           from_fault(fault_of(a));
}

// A log on standard input: written back, or answered in a data format
// where one is named.
int start_adif(const Settings &settings, Streams &streams)
{
    if (!settings.words.empty())
        return refuse(streams, "--adif reads its log from standard input, "
                               "not from the command line");
    // Where both are given, the message names --batch.
    if (settings.batch || settings.locate)
        return refuse(streams, std::string("--adif and ") +
                                   (settings.batch ? "--batch" : "--locate") +
                                   " do not go together");
    if (settings.long_path)
        return refuse(streams, "--long-path is for the table; in a log, ANT_PATH "
                               "chooses the path");
    if (settings.format != nullptr && !writes(*settings.format, Answer::contact))
        return refuse(streams, std::string("--adif writes the log, csv or json, not the ") +
                                   settings.format->name);
    // With no format the log itself is written back. The units are compared by their length in km,
    // not by address, so a unit of the same length passes.
    if (settings.format == nullptr && settings.unit->km != kilometres.km)
        return refuse(streams, "a log's DISTANCE is in km, as ADIF has it; --units is for "
                               "--format=csv or json");
    // The format may still be null here, so there are no rules to take six_only from, and false is
    // passed.
    const std::string from = refused_from(settings, false);
    if (!from.empty())
        return refuse(streams, from);
    return run_adif(settings, streams);
}

// The squares within a distance of one locator or position.
int start_within(Settings &settings, Streams &streams)
{
    // The first match wins, so --within with both --batch and --from names --batch. Null means
    // that none of them was given.
    const char *other = settings.batch      ? "--batch"
                        : settings.adif     ? "--adif"
                        : settings.sun      ? "--sun"
                        : settings.from     ? "--from"
                        : settings.long_path ? "--long-path"
                                            : nullptr;
    if (other != nullptr)
        return refuse(streams, std::string("--within and ") + other + " do not go together");
    if (settings.earth.kind == Earth::wgs84)
        return refuse(streams, "--within measures on a sphere; --earth=wgs84 does not go with it");
    const size_t wanted = settings.locate ? 2 : 1;
    if (settings.words.size() != wanted)
        return refuse(streams, settings.locate
                                   ? "--within --locate takes one latitude and one longitude"
                                   : "--within takes one locator");
    // run_command comes here before it picks its own default, so an unnamed format has to be
    // filled in before run_within.
    if (settings.format == nullptr)
        settings.format = &table_format;
    return run_within(settings, streams);
}

}  // namespace

int run_command(int argc, const char *const argv[], const char *ownzarv,
                Charset charset, std::time_t now, Streams &streams)
{
    std::string &out = streams.out;
    Settings settings;
    settings.charset = charset;
    settings.ownzarv = ownzarv;
    if (!read_options(argc, argv, settings, streams.err))
        return exit_usage;
    // Comes before the checks on combinations, so --help is answered even beside options that do
    // not go together.
    if (settings.help)
        return show_help(settings, out);
    if (settings.version) {
        // The pieces are joined as adjacent literals, so ZARV_VERSION must be a string literal
        // itself.
        out += "zarv " ZARV_VERSION "\n";
        return exit_report;
    }

    if (settings.sun_date_given && !settings.sun)
        return refuse(streams, "--date is the day of --sun");
    // start_adif does not look at --sun, so the pair has to be caught before it is called.
    if (settings.sun && (settings.adif || settings.long_path))
        return refuse(streams, std::string("--sun and ") +
                                   (settings.adif ? "--adif" : "--long-path") +
                                   " do not go together");
    if (settings.sun && !settings.sun_date_given) {
        settings.sun_date = utc_date(now);
        // Both ends are allowed: 2099 passes and 2100 is refused. A day given by --date does not
        // come through here.
        if (settings.sun_date.year < 1901 || settings.sun_date.year > 2099)
            return refuse(streams, "today's date is not from 1901 to 2099; give --date=YYYY-MM-DD");
    }
    // Goes before --adif, so that the two together reach the refusal in start_within.
    if (settings.within_given)
        return start_within(settings, streams);
    // Must stay above the default format below: a null format is how start_adif knows to write the
    // log back.
    if (settings.adif)
        return start_adif(settings, streams);
    if (settings.format == nullptr)
        settings.format = settings.batch ? &csv_format : &table_format;
    // The format is dereferenced here, so it must have been set by now.
    const Rules &rules = rules_for(*settings.format);
    if (settings.batch && !rules.batch)
        return refuse(streams, std::string("--batch writes csv or json, not the ") +
                                   settings.format->name);
    if (settings.batch && !settings.words.empty())
        return refuse(streams, "--batch reads its locators from standard input, "
                               "not from the command line");
    if (settings.locate && settings.from != nullptr)
        return refuse(streams, "--locate and --from do not go together");
    const std::string from = refused_from(settings, rules.six_only);
    if (!from.empty())
        return refuse(streams, from);
    // Leaves before the blank line and the count of words, as a batch has no words on the command
    // line.
    if (settings.batch)
        return run_batch(settings, streams);

    // Written before the words are counted, so it stands above the usage text too where that goes
    // to out.
    if (rules.blank_line)
        put_line(out, charset, "\n");
    Kind kind;
    const std::vector<const char *> &words = settings.words;
    // Besides setting kind, this guards words[0] below, which is read unchecked: no words must
    // give false here.
    if (!kind_for(settings, words.size(), kind))
        return show_usage(ownzarv, charset, rules.usage_on_out ? out : streams.err);
    if (rules.dated && kind == Kind::pair)
        settings.date = local_date(now);
    // The views own nothing and point at the words held by settings. A single word leaves the
    // second view empty, so the array has two entries either way.
    const std::string_view first[2] = {words[0], words.size() > 1 ? words[1] : ""};
    Sink sink{out};
    settings.format->begin(kind, false, settings, sink);
    return respond(kind, 0, first, settings, sink);
}

// Runs with a Streams of its own and appends what it gathered, whatever the status, so text
// already in out and err is kept and messages of a refusal arrive too.
int run_command(int argc, const char *const argv[], const char *ownzarv,
                Charset charset, std::time_t now, std::string &out,
                std::string &err)
{
    Streams streams;
    const int status = run_command(argc, argv, ownzarv, charset, now, streams);
    out += streams.out;
    err += streams.err;
    return status;
}

}  // namespace zarv
