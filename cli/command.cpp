/*
 * Turns a command line into one answer or a batch run, and writes the usage and help texts.
 * run_command reads the options into a Settings, settles which writer serves, refuses options that
 * clash, and only then picks a kind by word count and answers. kind_for, words_for and
 * answer_words keep no state between calls, so run_batch can apply them to each line. The writer
 * must be set before either path starts, as both use it without testing for null.
 */
#include "cli/command.hpp"

#include "cli/platform.hpp"

namespace zarv {

namespace {

// Wording of the usage text's last line, padded to a fixed width.
constexpr const char *attribution = "zarv - Maidenhead locator calculator";

}  // namespace

char upper_letter(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_case(std::string_view word)
{
    std::string text(word);
    for (char &c : text)
        c = upper_letter(c);
    return text;
}

// The array reference fixes the buffer's size at compile time, so the index stops at
// table_home_length at the latest and the terminator still fits. A null `ownzarv` leaves an empty
// text.
void home_locator(const char *ownzarv, char (&text)[table_home_length + 1])
{
    int n = 0;
    if (ownzarv != nullptr)
        for (; n < table_home_length && ownzarv[n] != '\0'; ++n)
            text[n] = upper_letter(ownzarv[n]);
    text[n] = '\0';
}

int show_usage(const char *ownzarv, Charset charset, std::string &out)
{
    char home[table_home_length + 1];
    home_locator(ownzarv, home);

    put_line(out, charset, "Syntax   :   ZARV Locator\n");
    put_line(out, charset, "             calculates place off locator.\n\n");
    put_line(out, charset, "             ZARV - Locator\n");
    put_line(out, charset, "             calculates distance and bearing from\n");
    put_echo(out, charset, "             >%s< to Locator.\n\n", home);
    put_line(out, charset, "             ZARV Locator1 Locator2\n");
    put_line(out, charset, "             calculates distance and bearing from\n");
    put_line(out, charset, "             Locator1 to Locator2.\n\n");
    put_line(out, charset, "The locators should be given in WW format.\n");
    // The attribution has 36 characters, so 17 spaces follow it before the line end.
    put_line(out, charset, "%-53s\n", attribution);
    return exit_usage;
}

namespace {

std::tm local_date(std::time_t now)
{
    std::tm local{};
    if (!local_calendar(now, local)) {
        // Only a time far outside any calendar gets here; date the table
        // at the epoch rather than with garbage.
        local = std::tm{};
        // A zeroed tm has day 0, which no month has. Month 0 is already January, weekday 4 is
        // Thursday, and years count from 1900, so 70 is 1970.
        local.tm_mday = 1;
        local.tm_wday = 4;
        local.tm_year = 70;
    }
    return local;
}

int show_help(const Settings &settings, std::string &out)
{
    put_line(out, settings.charset, "\n");
    // The status of the usage text is dropped: help that was asked for ends with exit_report.
    show_usage(settings.ownzarv, settings.charset, out);
    put_line(out, settings.charset, "\n");
    put_text(out, settings.charset, options_help);
    return exit_report;
}

// Why a station given by --from is refused.
std::string from_fault(Error error)
{
    return error == Error::invalid_locator ? "it is no locator" : error_text(error);
}

// A mistake in the options that only shows once they are all read.
int refuse(Streams &streams, const std::string &message)
{
    streams.err += option_error(message);
    return exit_usage;
}

}  // namespace

// `kind` is set even when the result is false. run_batch relies on this under --locate and --from,
// asking with a count of 0 just to learn the kind. Without those options, one or four words give
// coordinates, two or five a pair, and 0, 3 or 6 words are refused.
bool kind_for(const Settings &settings, size_t count, Kind &kind)
{
    if (settings.locate) {
        kind = Kind::position;
        return count == 2;
    }
    // The last three words of four or five are ignored.
    if (settings.from != nullptr || count == 1 || count == 4) {
        kind = settings.from != nullptr ? Kind::pair : Kind::coordinates;
        return count == 1 || count == 4;
    }
    kind = Kind::pair;
    return count == 2 || count == 5;
}

int words_for(const Settings &settings, Kind kind)
{
    return kind == Kind::coordinates || settings.from != nullptr ? 1 : 2;
}

// The caller must have had the count accepted by kind_for, since the words are read here without a
// check. The writer is called for a faulty answer too, so that it can report the error; the status
// is worked out afterwards.
int answer_words(Kind kind, long line, const std::string_view *words,
                 const Settings &settings, Sink &out)
{
    const Writer &writer = *settings.writer;
    switch (kind) {
    case Kind::coordinates: {
        Station station;
        answer_station(words[0], writer.classic, station);
        writer.coordinates(line, station, settings, out);
        return station.error == Error::none ? exit_report : exit_refused;
    }
    case Kind::pair: {
        Pair pair;
        if (settings.from != nullptr)
            answer_pair(settings.from, words[0], writer.classic, settings, pair);
        else
            answer_pair(words[0], words[1], writer.classic, settings, pair);
        writer.pair(line, pair, settings, out);
        if (first_fault(pair) != nullptr)
            return exit_refused;
        // One station given twice counts as refused in the classic table only; the data formats
        // report it as an answer.
        return pair.same && writer.classic ? exit_refused : exit_report;
    }
    case Kind::position: {
        Position position;
        answer_position(words[0], words[1], settings, position);
        writer.position(line, position, settings, out);
        return position.error == Error::none ? exit_report : exit_refused;
    }
    }
    return exit_refused;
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
    if (settings.help)
        return show_help(settings, out);
    if (settings.version) {
        out += "zarv " ZARV_VERSION "\n";
        return exit_report;
    }

    // The default depends on --batch, so it can be chosen only once all the options are read. The
    // checks below need it, as they ask whether the writer is classic.
    if (settings.writer == nullptr)
        settings.writer = settings.batch ? &csv_writer : &table_writer;
    const Writer &writer = *settings.writer;
    if (settings.batch && writer.classic)
        return refuse(streams, "--batch writes csv or json, not the table");
    if (settings.batch && !settings.words.empty())
        return refuse(streams, "--batch reads its locators from standard input, "
                               "not from the command line");
    if (settings.locate && settings.from != nullptr)
        return refuse(streams, "--locate and --from do not go together");
    // The --from station is tried once here, before any output, so a bad value ends the run with
    // one message instead of failing again on each line of a batch. The result is then dropped;
    // answer_words works from the option's text.
    if (settings.from != nullptr) {
        Station a;
        answer_first(settings.from, writer.classic, settings, a);
        if (a.error != Error::none)
            return refuse(streams, "invalid value '" + std::string(a.input) +
                                       "' for option '--from'; " + from_fault(a.error));
    }
    if (settings.batch)
        return run_batch(settings, streams);

    // This comes before the word count is judged, so the blank line also precedes the usage text.
    if (writer.classic)
        put_line(out, charset, "\n");
    Kind kind;
    const std::vector<const char *> &words = settings.words;
    if (!kind_for(settings, words.size(), kind)) {
        // Data go to standard output; the usage text for a script that
        // gave the wrong words goes to its error stream.
        return show_usage(ownzarv, charset, writer.classic ? out : streams.err);
    }
    if (writer.classic && kind == Kind::pair)
        settings.date = local_date(now);
    // kind_for accepted the count, so there is at least one word. With just one, the second slot
    // is a filler that answer_words does not read: the kind is then coordinates, or a pair whose
    // first station is --from.
    const std::string_view first[2] = {words[0], words.size() > 1 ? words[1] : ""};
    Sink sink{out};
    writer.begin(kind, false, settings, sink);
    return answer_words(kind, 0, first, settings, sink);
}

// With no `flush` set, the output gathers in the local streams and is appended at the end, after
// whatever the caller's strings already hold. With no `read`, a batch run finds its input empty.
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
