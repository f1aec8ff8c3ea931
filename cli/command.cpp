#include "cli/command.hpp"

#include "cli/settings.hpp"
#include "cli/writer.hpp"

namespace zarv {

namespace {

// Wording of the usage text's last line, padded to a fixed width.
constexpr const char *attribution = "zarv - Maidenhead locator calculator";

// Only a..z are raised: other bytes, whatever a locale makes of them, stay.
char upper_letter(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string upper_case(const char *word)
{
    std::string text(word);
    for (char &c : text)
        c = upper_letter(c);
    return text;
}

void home_locator(const char *ownzarv, char (&text)[home_locator_length + 1])
{
    int n = 0;
    if (ownzarv != nullptr)
        for (; n < home_locator_length && ownzarv[n] != '\0'; ++n)
            text[n] = upper_letter(ownzarv[n]);
    text[n] = '\0';
}

int show_usage(const char *ownzarv, Charset charset, std::string &out)
{
    char home[home_locator_length + 1];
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
    put_line(out, charset, "%-53s\n", attribution);
    return exit_usage;
}

namespace {

std::tm local_date(std::time_t now)
{
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        // Only a time far outside any calendar gets here; date the table
        // at the epoch rather than with garbage.
        local = std::tm{};
        local.tm_mday = 1;
        local.tm_wday = 4;
        local.tm_year = 70;
    }
    return local;
}

int show_help(const Settings &settings, std::string &out)
{
    put_line(out, settings.charset, "\n");
    show_usage(settings.ownzarv, settings.charset, out);
    put_line(out, settings.charset, "\n");
    put_text(out, settings.charset, options_help);
    return exit_report;
}

}  // namespace

int run_command(int argc, const char *const argv[], const char *ownzarv,
                Charset charset, std::time_t now, std::string &out,
                std::string &err)
{
    Settings settings;
    settings.charset = charset;
    settings.ownzarv = ownzarv;
    if (!read_options(argc, argv, settings, err))
        return exit_usage;
    if (settings.help)
        return show_help(settings, out);
    if (settings.version) {
        out += "zarv " ZARV_VERSION "\n";
        return exit_report;
    }

    const Writer &writer = *settings.writer;
    const std::vector<const char *> &words = settings.words;
    if (writer.classic)
        put_line(out, charset, "\n");

    switch (words.size()) {
    case 1:
    case 4: {  // the last three words are ignored
        Station station;
        answer_station(words[0], writer.classic, station);
        writer.begin(Kind::coordinates, settings, out);
        writer.coordinates(station, settings, out);
        return station.valid ? exit_report : exit_refused;
    }
    case 2:
    case 5: {  // the last three words are ignored
        if (writer.classic)
            settings.date = local_date(now);
        Pair pair;
        answer_pair(words[0], words[1], writer.classic, settings, pair);
        writer.begin(Kind::pair, settings, out);
        writer.pair(pair, settings, out);
        if (!pair.a.valid || !pair.b.valid)
            return exit_refused;
        return pair.same && writer.classic ? exit_refused : exit_report;
    }
    default:
        // Data go to standard output; the usage text for a script that
        // gave the wrong words goes to its error stream.
        return show_usage(ownzarv, charset, writer.classic ? out : err);
    }
}

}  // namespace zarv
