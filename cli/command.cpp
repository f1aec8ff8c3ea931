#include "cli/command.hpp"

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

int run_command(int argc, const char *const argv[], const char *ownzarv,
                Charset charset, std::time_t now, std::string &out)
{
    put_line(out, charset, "\n");

    switch (argc) {
    case 2:
    case 5:  // the last three words are ignored
        return show_coordinates(argv[1], charset, out);
    case 3:
    case 6: {  // the last three words are ignored
        std::tm local{};
        if (localtime_r(&now, &local) == nullptr) {
            // Only a time far outside any calendar gets here; date the
            // table at the epoch rather than with garbage.
            local = std::tm{};
            local.tm_mday = 1;
            local.tm_wday = 4;
            local.tm_year = 70;
        }
        return show_distance(argv[1], argv[2], ownzarv, local, charset, out);
    }
    default:
        return show_usage(ownzarv, charset, out);
    }
}

}  // namespace zarv
