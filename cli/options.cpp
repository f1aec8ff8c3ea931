/*
 * Reads the command line into a Settings: read_options walks the words once, looks each option up
 * in one table and lets that entry's function store the value. Other words are gathered in
 * settings.words in the order given. The first bad option ends the walk with a message in `error`,
 * and what earlier words had set by then stays set.
 */
#include <cstring>

#include "cli/settings.hpp"
#include "cli/writer.hpp"

namespace zarv {

const Unit kilometres = {"km", 1.0};

namespace {

const Unit units[] = {kilometres, {"mi", 1.609344}, {"nmi", 1.852}};

bool set_format(Settings &settings, const char *value)
{
    // A name that is not found leaves the writer null, so the settings are of no use after a
    // false.
    settings.writer = find_writer(value);
    return settings.writer != nullptr;
}

bool set_units(Settings &settings, const char *value)
{
    for (const Unit &u : units)
        if (std::strcmp(u.name, value) == 0) {
            settings.unit = &u;
            return true;
        }
    return false;
}

bool set_long_path(Settings &settings, const char *)
{
    settings.long_path = true;
    return true;
}

bool set_help(Settings &settings, const char *)
{
    settings.help = true;
    return true;
}

bool set_version(Settings &settings, const char *)
{
    settings.version = true;
    return true;
}

struct Option {
    const char *name;  // without its leading "--"
    bool takes_value;
    // Gives false for a value the option does not take.
    bool (*apply)(Settings &settings, const char *value);
    // Null for an option without a value. It is called only when apply gives false, so the apply
    // of such an option must always give true: its value is null too, and the message would read
    // both.
    std::string (*values)();  // the values it takes, for messages
};

std::string unit_names()
{
    std::string names;
    for (const Unit &u : units)
        names += names.empty() ? u.name : std::string(", ") + u.name;
    return names;
}

const Option options[] = {
    {"help", false, set_help, nullptr},
    {"version", false, set_version, nullptr},
    {"format", true, set_format, writer_names},
    {"long-path", false, set_long_path, nullptr},
    {"units", true, set_units, unit_names},
};

const Option *find_option(const std::string &name)
{
    for (const Option &o : options)
        if (name == o.name)
            return &o;
    return nullptr;
}

std::string try_help(const std::string &message)
{
    return "zarv: " + message + "\nTry 'zarv --help' for more information.\n";
}

}  // namespace

const char *const options_help =
    "Options:\n"
    "  --format=FORMAT  table (the default), json or csv, e.g.\n"
    "                   zarv --format=json IO91WM JO40HC\n"
    "                   JSON and CSV take locators of 2, 4, 6, 8 or 10\n"
    "                   characters and answer equal ones too.\n"
    "  --long-path      the table also gives the long path, e.g.\n"
    "                   zarv --long-path IO91WM JO40HC\n"
    "  --units=UNIT     distances in km (the default), mi or nmi, e.g.\n"
    "                   zarv --units=mi IO91WM JO40HC\n"
    "  --help           this text\n"
    "  --version        the version of zarv\n"
    "  --               every word after it is a locator\n";

bool read_options(int argc, const char *const argv[], Settings &settings,
                  std::string &error)
{
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        // A lone "-" or "-x" is a word like any other. Only the first "--" is dropped; a second
        // one is kept as a word.
        if (options_end || std::strncmp(word, "--", 2) != 0 || word[2] == '\0') {
            if (!options_end && std::strcmp(word, "--") == 0)
                options_end = true;
            else
                settings.words.push_back(word);
            continue;
        }

        const char *equals = std::strchr(word, '=');
        // "--units=mi" gives "--units" here and "mi" as its value; the first "=" splits, so a
        // value may hold more of them.
        const std::string given =
            equals != nullptr ? std::string(word, equals) : std::string(word);
        const Option *option = find_option(given.substr(2));
        if (option == nullptr) {
            error = try_help("unrecognized option '" + given + "'");
            return false;
        }
        const char *value = nullptr;
        if (option->takes_value) {
            if (equals != nullptr)
                value = equals + 1;
            else if (i + 1 < argc)
                value = argv[++i];
            else {
                error = try_help("option '" + given + "' requires a value");
                return false;
            }
        } else if (equals != nullptr) {
            error = try_help("option '" + given + "' takes no value");
            return false;
        }
        if (!option->apply(settings, value)) {
            error = try_help("invalid value '" + std::string(value) + "' for option '" +
                             given + "'; valid values are " + option->values());
            return false;
        }
        // Later words are not looked at: "--help --bogus" succeeds, while "--bogus --help" is an
        // error.
        if (settings.help || settings.version)
            return true;
    }
    return true;
}

}  // namespace zarv
