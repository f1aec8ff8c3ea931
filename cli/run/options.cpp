/*
 * Turns the command line into a Settings, one word at a time, and holds the help text.
 * read_options sorts words from options, looks an option up in the options table first and in the
 * table of modes second, and hands its value to the setter of its row. A setter gives false for a
 * value it does not take, and read_options then stops with a message built from the same row.
 * Setters judge one value alone; whether the options go together is left to check_run, which reads
 * the members and the *_given marks set here. Several settings are pointers into argv or into the
 * tables of this file, so both must outlive the Settings.
 */
#include "cli/run/options.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "cli/answer/sun.hpp"
#include "cli/format/format.hpp"
#include "cli/format/map_kinds.hpp"
#include "cli/run/modes.hpp"
#include "geo/geo.hpp"
#include "text/upper.hpp"

namespace zarv {

namespace {

// settings.unit points into this array, so it has to last as long as the program. The first entry
// is a copy of kilometres with an address of its own: a test against &kilometres takes --units=km
// for a unit given, while a test of the km member finds the two equal.
const Unit units[] = {kilometres, {"mi", 1.609344}, {"nmi", 1.852}};

// The entry of a table of names (each with its `name`) that `value` names
// in any case of its letters; null where none does.
template <class Entry, size_t count>
const Entry *named(const Entry (&table)[count], const char *value)
{
    // The array comes by reference, so its length is part of its type and the table needs no end
    // mark. The pointer given back is into the table itself and lasts no longer than that does,
    // which matters for a table local to its caller, as in set_edi.
    for (const Entry &e : table)
        if (same_letters(e.name, value))
            return &e;
    return nullptr;
}

// The names of a table, "a, b, c", for a message.
template <class Entry, size_t count>
std::string names_of(const Entry (&table)[count])
{
    // The order is the table's, so a name added to a table appears in its message too:
    // repeat_kinds gives "none, day, mode, day-mode".
    std::string names;
    for (const Entry &e : table)
        names += names.empty() ? e.name : std::string(", ") + e.name;
    return names;
}

bool set_format(Settings &settings, const char *value)
{
    // The result is stored before it is tested, so an unknown name leaves null here. check_run
    // reads null as no format named, so the caller has to stop on false, as read_options does.
    settings.format = find_format(value);
    return settings.format != nullptr;
}

bool set_units(Settings &settings, const char *value)
{
    // An unknown name leaves the unit set before as it was.
    const Unit *unit = named(units, value);
    if (unit != nullptr)
        settings.unit = unit;
    return unit != nullptr;
}

bool set_precision(Settings &settings, const char *value)
{
    // The words are compared as text, so "06", "+6" and "6 " are refused, and atoi below gets
    // nothing it could misread.
    for (const char *p : {"2", "4", "6", "8", "10"})
        if (std::strcmp(p, value) == 0) {
            settings.precision = std::atoi(value);
            settings.precision_given = true;
            return true;
        }
    return false;
}

// Whether `text` is a plain decimal: digits, with a point and more digits
// after them or not; no sign, no exponent.
bool plain_decimal(std::string_view text)
{
    // One digit on either side of the point is enough: "6371", ".5" and "5." pass, while "" and
    // "." fail for want of a digit. In "1e3" or "-1" the scan stops before the end, so i falls
    // short of the size.
    size_t i = 0, digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ++digits;
    return digits > 0 && i == text.size();
}

// How the values of two plain decimals compare, exactly as written:
// below 0, 0 or above 0.
int compare_decimals(std::string_view a, std::string_view b)
{
    // The digits before the point without leading zeros: "007.5" gives "7", and "0" and ".5" both
    // give "". Where every digit is a zero, find_first_not_of gives npos, which min brings down to
    // the size so that substr stays in range.
    const auto whole = [](std::string_view d) {
        d = d.substr(0, d.find('.'));
        return d.substr(std::min(d.find_first_not_of('0'), d.size()));
    };
    // The digits after the point; empty for "5" and for "5." alike, which the loop below then
    // reads as zeros.
    const auto fraction = [](std::string_view d) {
        const size_t point = d.find('.');
        return point == std::string_view::npos ? std::string_view() : d.substr(point + 1);
    };
    const std::string_view whole_a = whole(a), whole_b = whole(b);
    // With leading zeros gone, the longer whole part is the larger number: "1000" is above "999"
    // by length alone. This would be wrong if the zeros were kept.
    if (whole_a.size() != whole_b.size())
        return whole_a.size() < whole_b.size() ? -1 : 1;
    // For digits of equal length the order of text is the order of value, so "250" against "300"
    // gives a number below 0.
    if (const int c = whole_a.compare(whole_b))
        return c;
    // Fractions digit by digit, the shorter one's missing digits zeros.
    const std::string_view fraction_a = fraction(a), fraction_b = fraction(b);
    // The first digit that differs decides. "1.5" and "1.50" run to the end and are equal; "0.05"
    // against "0.5" differs at once, 0 below 5, and gives -1.
    for (size_t i = 0; i < std::max(fraction_a.size(), fraction_b.size()); ++i) {
        const char x = i < fraction_a.size() ? fraction_a[i] : '0';
        const char y = i < fraction_b.size() ? fraction_b[i] : '0';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// A plain decimal from `least` to `most`, themselves plain decimals; the
// bounds are held to the value as written, not to the double nearest it,
// which `number` then gets.
bool read_decimal(const char *value, const char *least, const char *most, double &number)
{
    // The text has to be compared because rounding could hide an excess: 100000.0000000000001 has
    // 100000 as its nearest double, yet as written it lies above a limit of 100000 and is refused.
    const std::string_view text(value);
    // The test for a plain decimal comes first, since compare_decimals relies on digits and at
    // most one point.
    if (!plain_decimal(text) || compare_decimals(text, least) < 0 ||
        compare_decimals(text, most) > 0)
        return false;
    const char *end = text.data() + text.size();
    // from_chars reads a point whatever the locale. A value may pass the bounds and still fail
    // here: 0. followed by 400 zeros and a 1 is above 0 but too small for a double, so the
    // conversion reports it out of range.
    const std::from_chars_result read = std::from_chars(text.data(), end, number);
    return read.ptr == end && read.ec == std::errc();
}

// The sphere --earth takes (km): at most far beyond any planet a radio
// amateur is on, and small enough that every distance is written short;
// at least a millimetre, far above where a double loses precision: the
// nearest two locators' centres (at a pole) lie 1e-11 of the radius
// apart, in any unit a double of full precision down to a radius of
// 1e-296 km.
constexpr const char *smallest_radius_km = "0.000001";
// Both limits are kept as text because compare_decimals takes them that way and the message for
// --earth prints them as they stand.
constexpr const char *largest_radius_km = "100000";

// "sphere", "wgs84", or a sphere's radius in km as a plain decimal from
// smallest_radius_km to largest_radius_km.
bool set_earth(Settings &settings, const char *value)
{
    // Names are tried before the number. "sphere" sets the kind that check_run takes for no
    // --earth at all, so naming it goes with --edi and --score, while any radius, even a fitting
    // one, counts as an earth given.
    if (same_letters(value, "sphere")) {
        settings.earth = {Earth::zarv_sphere, 0};
        return true;
    }
    if (same_letters(value, "wgs84")) {
        settings.earth = {Earth::wgs84, 0};
        return true;
    }
    double radius = 0;
    // The radius is read into a local first, so a refused value leaves the earth set before.
    if (!read_decimal(value, smallest_radius_km, largest_radius_km, radius))
        return false;
    settings.earth = {Earth::sphere, radius};
    return true;
}

// The farthest --within reaches, in its unit: more than any distance on
// the largest earth --earth takes is never needed.
constexpr const char *farthest_within = "1000000";

// A distance as a plain decimal, from 0 to farthest_within.
bool set_within(Settings &settings, const char *value)
{
    // Half way round the largest sphere is about 314,159 km, and fewer miles or nautical miles, so
    // the limit of 1000000 holds in each unit without cutting off any place.
    double distance = 0;
    if (!read_decimal(value, "0", farthest_within, distance))
        return false;
    settings.within = distance;
    // This mark is what asks for the mode, not the distance: --within=0 is a request too.
    settings.within_given = true;
    return true;
}

// Any text: the locator is checked once the home locator is known.
bool set_from(Settings &settings, const char *value)
{
    // The pointer is into the caller's text. An empty value is still not null, so it counts as a
    // station given and is judged as a locator later. Since this setter refuses nothing, its row
    // in the options table can do without a list of values.
    settings.from = value;
    return true;
}

// YYYY-MM-DD, a day of the Gregorian calendar in the years the sun's
// arithmetic holds for.
bool set_date(Settings &settings, const char *value)
{
    // The length is tested first, which makes the fixed positions read below lie inside the text.
    if (std::strlen(value) != 10 || value[4] != '-' || value[7] != '-')
        return false;
    int parts[3] = {0, 0, 0};
    // Where year, month and day begin and how long each is. "2026-12-22" is read from positions 0,
    // 5 and 8 and gives 2026, 12 and 22.
    const int begins[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = begins[p]; i < begins[p] + lengths[p]; ++i) {
            if (value[i] < '0' || value[i] > '9')
                return false;
            parts[p] = parts[p] * 10 + (value[i] - '0');
        }
    const Date date = {parts[0], parts[1], parts[2]};
    // Digits in the right places are not yet a day: 2026-13-40 gets this far and is refused here.
    if (!sun_date_valid(date))
        return false;
    settings.sun_date = date;
    settings.sun_date_given = true;
    return true;
}

// Any name but an empty one: whether it can be written is known once it
// is opened.
bool set_output(Settings &settings, const char *value)
{
    // "-" is standard output, as it is for a file read.
    settings.output = std::strcmp(value, "-") == 0 ? nullptr : value;
    // An empty name has been stored by now, so the settings are fit for use only where this gives
    // true.
    return *value != '\0';
}

// "fill", the default, or "replace".
bool set_adif(Settings &settings, const char *value)
{
    // The member is set for a wrong word too, then to false, and the result tells the caller to
    // stop. Of two values given, the later one holds.
    const bool replace = same_letters(value, "replace");
    settings.adif_replace = replace;
    return replace || same_letters(value, "fill");
}

// A list of the kinds of feature a map draws, by commas, each of
// map_kind_names; no empty word.
bool set_features(Settings &settings, const char *value)
{
    const std::string_view list(value);
    unsigned features = 0;
    // The bound is <= so that an empty last word is still looked at: in "square," the second word
    // begins at 7, the size of the list, is empty and is refused. An empty list fails the same
    // way.
    for (size_t at = 0; at <= list.size();) {
        // For the last word find gives npos; min makes it the size, so that comma + 1 passes the
        // end and stops the loop.
        const size_t comma = std::min(list.find(',', at), list.size());
        const std::string_view word = list.substr(at, comma - at);
        bool known = false;
        for (size_t k = 0; k < std::size(map_kind_names); ++k)
            if (same_letters(word, map_kind_names[k])) {
                // Kinds are gathered as bits, so a kind named twice counts once and the order does
                // not matter.
                features |= map_kind_bit(static_cast<MapKind>(k));
                known = true;
            }
        if (!known)
            return false;
        at = comma + 1;
    }
    // Stored after the whole list has been read, so one unknown word leaves the features as they
    // were.
    settings.features = features;
    settings.features_given = true;
    return true;
}

std::string feature_kind_names()
{
    std::string names;
    // map_kind_names holds bare names rather than entries with a name member, so names_of does not
    // fit it.
    for (std::string_view name : map_kind_names)
        (names += names.empty() ? "" : ", ") += name;
    return "a list by commas of " + names;
}

// One column or two, each a name of the header or a number from 1,
// separated by a comma; blanks around each are not part of it.
bool set_columns(Settings &settings, const char *value)
{
    std::string_view rest(value);
    // Begins anew, so that a second --columns replaces the first instead of adding to it.
    settings.column_count = 0;
    while (true) {
        const size_t comma = rest.find(',');
        std::string_view column = rest.substr(0, comma);
        const size_t first = column.find_first_not_of(" \t");
        const size_t last = column.find_last_not_of(" \t");
        // Refuses a blank column, also the one after a comma at the end, and a third column, which
        // would be written past the two that are allowed. " MyGrid , Grid " gives "MyGrid" and
        // "Grid".
        if (first == std::string_view::npos || settings.column_count == 2)
            return false;
        // A comma splits wherever it stands, with no quoting, so a column whose name holds a comma
        // has to be given by its number.
        settings.columns[settings.column_count++] = column.substr(first, last - first + 1);
        if (comma == std::string_view::npos)
            return true;
        rest.remove_prefix(comma + 1);
    }
}

// A comma, a semicolon or a tab (as "tab", or the byte itself).
bool set_separator(Settings &settings, const char *value)
{
    const std::string_view text(value);
    const bool tab = same_letters(text, "tab");
    if (text == "," || text == ";" || text == "\t" || tab) {
        // No value stored here is 0, which check_run reads as no separator given.
        settings.separator = tab ? '\t' : text[0];
        return true;
    }
    return false;
}

// "fill", the default, "replace" or "check".
bool set_edi(Settings &settings, const char *value)
{
    const struct {
        const char *name;
        Settings::EdiHow how;
    } hows[] = {{"fill", Settings::EdiHow::fill},
                {"replace", Settings::EdiHow::replace},
                {"check", Settings::EdiHow::check}};
    // The table ends with this function, so the value is copied out of the entry and the pointer
    // is not kept. A bare --edi does not come here and leaves edi_how as it is.
    const auto *h = named(hows, value);
    if (h != nullptr)
        settings.edi_how = h->how;
    return h != nullptr;
}

// The repeats a contest allows, by name.
const struct {
    const char *name;
    Settings::Repeats repeats;
} repeat_kinds[] = {{"none", Settings::Repeats::none},
                    {"day", Settings::Repeats::day},
                    {"mode", Settings::Repeats::mode},
                    {"day-mode", Settings::Repeats::day_mode}};

bool set_repeats(Settings &settings, const char *value)
{
    const auto *r = named(repeat_kinds, value);
    if (r != nullptr) {
        settings.repeats = r->repeats;
        // Marks the option as given whatever its value, so even --repeats=none is refused by
        // check_run when --edi is not asked for.
        settings.repeats_given = true;
    }
    return r != nullptr;
}

std::string repeat_names()
{
    // A function without arguments, because the values member of an option is a plain function
    // pointer and cannot carry a table with it.
    return names_of(repeat_kinds);
}

// The rules a contest scores a distance by (geo/iaru.hpp), by name.
const struct {
    const char *name;
    geo::PointRule rule;
} point_rules[] = {{"iaru", geo::PointRule::iaru},
                   {"truncate", geo::PointRule::truncate},
                   {"commenced", geo::PointRule::commenced},
                   {"round", geo::PointRule::round}};

bool set_rule(Settings &settings, const char *value)
{
    const auto *r = named(point_rules, value);
    if (r != nullptr) {
        settings.rule = r->rule;
        // check_run goes by this mark: a rule needs --edi, or --adif with --score, even where it
        // names iaru, the default.
        settings.rule_given = true;
    }
    return r != nullptr;
}

std::string rule_names()
{
    return names_of(point_rules);
}

// The largest band multiplier: more than any contest gives, and small
// enough that no log's total can overflow.
constexpr long most_multiplier = 1000;

// A whole number from 1 to most_multiplier, digits only.
bool set_multiplier(Settings &settings, const char *value)
{
    const std::string_view text(value);
    long n = 0;
    // Four characters hold the largest value, 1000, and keep n far from overflow however long the
    // word is. Leading zeros count towards the length: "0001" is 1, but "01000" is refused.
    if (text.empty() || text.size() > 4)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // "250" makes n 2, then 25, then 250.
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > most_multiplier)
        return false;
    settings.multiplier = n;
    settings.multiplier_given = true;
    return true;
}

// An option is a flag, which sets its member of the settings, or takes a
// value, which `apply` reads; a flag with `apply` may be given a value
// after "=", which it reads.
struct Option {
    const char *name;  // without its leading "--"
    // A pointer to a bool member of Settings; null for an option that must have a value.
    bool Settings::*flag;
    // Gives false for a value the option does not take.
    bool (*apply)(Settings &settings, const char *value);
    // Called without a test for null when apply gives false, so it may be null just for an option
    // with no apply or with one that refuses nothing, as --from.
    std::string (*values)();  // the values it takes, for messages
};

std::string unit_names()
{
    return names_of(units);
}

// A row has one of three forms: a flag alone, a value that must be given, or, as adif and edi have
// it, a flag with a value after "=" if wanted. A mode with a test of its own (its asked) needs a
// row here to be reached, while one without, such as sun, is found in the table of modes. Names
// are distinct, so the order of rows has no effect.
const Option options[] = {
    {"help", &Settings::help, nullptr, nullptr},
    {"output", nullptr, set_output, [] { return std::string("the name of a file"); }},
    {"version", &Settings::version, nullptr, nullptr},
    {"format", nullptr, set_format, format_names},
    {"long-path", &Settings::long_path, nullptr, nullptr},
    {"units", nullptr, set_units, unit_names},
    {"earth", nullptr, set_earth,
     [] {
         return std::string("sphere, wgs84, or a radius in km from ") + smallest_radius_km +
                " to " + largest_radius_km;
     }},
    {"locate", &Settings::locate, nullptr, nullptr},
    {"precision", nullptr, set_precision, [] { return std::string("2, 4, 6, 8, 10"); }},
    {"batch", &Settings::batch, nullptr, nullptr},
    {"columns", nullptr, set_columns,
     [] {
         return std::string("one column or two of the header, by name or by number from 1, "
                            "separated by a comma");
     }},
    {"separator", nullptr, set_separator, [] { return std::string("',', ';' or tab"); }},
    {"from", nullptr, set_from, nullptr},
    {"adif", &Settings::adif, set_adif, [] { return std::string("fill, replace"); }},
    {"quiet", &Settings::quiet, nullptr, nullptr},
    {"edi", &Settings::edi, set_edi, [] { return std::string("fill, replace, check"); }},
    {"rule", nullptr, set_rule, rule_names},
    {"repeats", nullptr, set_repeats, repeat_names},
    {"score", &Settings::score, nullptr, nullptr},
    {"multiplier", nullptr, set_multiplier,
     [] { return "a whole number from 1 to " + std::to_string(most_multiplier); }},
    {"within", nullptr, set_within,
     [] {
         return std::string("a distance from 0 to ") + farthest_within + " in the unit of --units";
     }},
    {"features", nullptr, set_features, feature_kind_names},
    {"date", nullptr, set_date,
     [] {
         return "a date YYYY-MM-DD from " + std::to_string(geo::first_sun_year) + "-01-01 to " +
                std::to_string(geo::last_sun_year) + "-12-31";
     }},
};

const Option *find_option(const std::string &name)
{
    // The name must match in full and in case: --Units and --unit are not found, though the values
    // of many options may be in any case.
    for (const Option &o : options)
        if (name == o.name)
            return &o;
    return nullptr;
}

std::string invalid_value(const Option &option, const std::string &given, const char *value)
{
    // `given` has its dashes, and the list comes from the option's own row: --units=ft gives
    // "invalid value 'ft' for option '--units'; valid values are " and then the names of the
    // units.
    return option_error("invalid value '" + std::string(value) + "' for option '" + given +
                        "'; valid values are " + option.values());
}

}  // namespace

std::string option_error(const std::string &message)
{
    // Gives the whole text, program name and line ends included, ready to be written; the reasons
    // check_run gives are bare sentences without them.
    return "zarv: " + message + "\nTry 'zarv --help' for more information.\n";
}

// The help writes the sun's years out, as the manual and the docs do.
static_assert(geo::first_sun_year == 1901 && geo::last_sun_year == 2099,
              "the help names other years than the sun's");

// One string, each line with its own line end. Its limits and names are written out by hand: the
// years are held to the code by the assertion above, but a change to most_multiplier, the
// precisions, units, rules or repeats has to be made here as well.
const char *const options_help =
    "Options:\n"
    "  --format=FORMAT  table (the default), json, csv, geojson or kml, e.g.\n"
    "                   zarv --format=json IO91WM JO40HC\n"
    "                   The data formats take locators of 2, 4, 6, 8 or 10\n"
    "                   characters and answer equal ones too; so does the\n"
    "                   table once any option is given (zarv --units=km -\n"
    "                   KN34), six characters without one. geojson (RFC\n"
    "                   7946) and kml (KML 2.2, for Google Earth) draw every\n"
    "                   answer on a map: squares as outlines, centres as\n"
    "                   points, both paths as lines along the earth, e.g.\n"
    "                   zarv --format=geojson IO91WM QF56OD >path.geojson\n"
    "  --long-path      the table also gives the long path, e.g.\n"
    "                   zarv --long-path IO91WM JO40HC\n"
    "  --units=UNIT     distances in km (the default), mi or nmi, e.g.\n"
    "                   zarv --units=mi IO91WM JO40HC\n"
    "  --earth=EARTH    the earth distances are measured on: sphere (the\n"
    "                   default, 40009 km round), wgs84 (the ellipsoid of GPS\n"
    "                   and GIS tools; the long path is its own geodesic), or\n"
    "                   a sphere of the radius given in km, as other tools\n"
    "                   take: 6371 (many loggers and libraries), 6371.291\n"
    "                   (111.2 km a degree: the IARU Region 1 VHF contest\n"
    "                   rule, hamlib) or 6365, e.g.\n"
    "                   zarv --earth=wgs84 IO91WM JO40HC\n"
    "  --locate         the words are a position, latitude first: decimal\n"
    "                   degrees (51.52, 51.52N, N51.52, -0.125), degrees,\n"
    "                   minutes and seconds (51d31'12\"N, with a degree sign\n"
    "                   too, 51d31.2'N, 51:31:12), one word with a comma\n"
    "                   (51.52,-0.125), ADIF's N051 31.200 W000 07.500, or\n"
    "                   with blanks as phones show them (51.52 N, 0.125 W);\n"
    "                   letters may put the longitude first; gives the\n"
    "                   locator of the area that holds it, e.g.\n"
    "                   zarv --locate 51.52 -0.125\n"
    "  --precision=N    length of the locator --locate gives: 2, 4, 6 (the\n"
    "                   default), 8 or 10, and of the squares --within lists;\n"
    "                   refused with neither, e.g.\n"
    "                   zarv --locate --precision=10 51.52 -0.125\n"
    "  --from=LOCATOR   every single locator is station B of a pair from\n"
    "                   LOCATOR (- for your own), e.g. zarv --from=IO91WM JO40HC\n"
    "  --batch [FILE...]\n"
    "                   answer every line of the FILEs, read in order (none,\n"
    "                   or -, is standard input), as a command line, its words\n"
    "                   separated by blanks, tabs or commas; blank lines are\n"
    "                   skipped, and a word that begins with # starts a comment\n"
    "                   to the end of the line; CSV (or --format=json, JSON\n"
    "                   Lines) with the line number first, counted on across\n"
    "                   the files, e.g.\n"
    "                   zarv --batch --from=- calls.txt >calls.csv\n"
    "  --columns=COLS   --batch reads CSV (as spreadsheets export it: quotes, a\n"
    "                   BOM, CR LF) whose first row is a header, and answers\n"
    "                   COLS: a locator's column, a pair's two, or with\n"
    "                   --locate a latitude's and a longitude's, by name or\n"
    "                   number from 1; each answer begins with the row's own\n"
    "                   fields, e.g.\n"
    "                   zarv --batch --columns=MyGrid,Grid log.csv >answers.csv\n"
    "  --separator=SEP  the separator of CSV input: , ; or tab (found from the\n"
    "                   header without it)\n"
    "  --adif[=HOW] [FILE...]\n"
    "                   read ADIF logs (.adi) from the FILEs, in order (none,\n"
    "                   or -, is standard input), and write them back with the\n"
    "                   DISTANCE (km) of every contact filled in where it has\n"
    "                   none (HOW: fill, the default) or made anew (replace),\n"
    "                   from MY_GRIDSQUARE (or MY_VUCC_GRIDS, MY_LAT and\n"
    "                   MY_LON, or --from) to GRIDSQUARE (or VUCC_GRIDS, or LAT\n"
    "                   and LON), the long path where ANT_PATH is L; every\n"
    "                   other byte stays; with --format=csv or json, one answer\n"
    "                   per record instead; records are counted on across the\n"
    "                   files, and a summary line ends the run on standard\n"
    "                   error (but with --quiet), e.g.\n"
    "                   zarv --adif --from=- log.adi --output=log.adi\n"
    "  --edi[=HOW] [FILE...]\n"
    "                   read EDI contest logs (REG1TEST) from the FILEs or\n"
    "                   standard input and score them by IARU Region 1's rule\n"
    "                   (square centres, 111.2 km a degree, the km truncated\n"
    "                   plus 1): fill (the default) fills in empty QSO-Points,\n"
    "                   New-WWL flags and claimed figures, replace makes them\n"
    "                   anew, check writes nothing and names every line whose\n"
    "                   claim differs (status 1); with --format=csv or json,\n"
    "                   one answer per record instead, e.g.\n"
    "                   zarv --edi=check contest.edi\n"
    "  --rule=RULE      the points of --edi (or --adif --score): iaru (the\n"
    "                   default), truncate, commenced (every commenced km) or\n"
    "                   round\n"
    "  --multiplier=N   the band multiplier, 1 to 1000 (default: the log's\n"
    "                   CQSOs, else 1)\n"
    "  --repeats=KIND   the contacts again with a station that --edi scores:\n"
    "                   none (the default: each station once a log, a call\n"
    "                   with /P, /M or a prefix the same), day (once a day),\n"
    "                   mode (once a mode) or day-mode (once a day and mode);\n"
    "                   any other repeat is a duplicate, which check names and\n"
    "                   replace marks D\n"
    "  --score          with --edi or --adif, the log's score band by band:\n"
    "                   contacts, duplicates, points, best DX, squares, fields;\n"
    "                   in geojson or kml a map of the squares worked\n"
    "  --sun            the sun's day at a locator (or, with --locate, a\n"
    "                   position) instead: dawn and dusk (civil twilight, the\n"
    "                   sun 6 degrees below), sunrise and sunset, noon and the\n"
    "                   sun's highest, in UTC; for two locators both, and the\n"
    "                   greyline they share (both in twilight at once), e.g.\n"
    "                   zarv --sun --date=2026-12-22 IO91WM QF56OD\n"
    "  --date=DATE      the day of --sun, YYYY-MM-DD (1901 to 2099); today's\n"
    "                   UTC date without it\n"
    "  --within=DIST    every square whose nearest point lies within DIST (in\n"
    "                   --units) of the locator's centre (or, with --locate,\n"
    "                   the position), nearest first, with the distance and\n"
    "                   course to its centre; squares of 4 characters (VUCC's)\n"
    "                   or --precision's, fields around a field, e.g.\n"
    "                   zarv --within=200 JO40HC\n"
    "  --features=KINDS the kinds of feature a map (geojson, kml) draws, by\n"
    "                   commas, all without it: square, centre, position,\n"
    "                   short_path, long_path, stations (a contact's two\n"
    "                   stations where it has no one path), greyline, error;\n"
    "                   each kind is of one geometry type, so a map of one\n"
    "                   converts to a shapefile; refused where it names none\n"
    "                   this map draws (one locator's: square, error), e.g.\n"
    "                   zarv --batch --format=geojson --features=short_path\n"
    "                   calls.txt >paths.geojson\n"
    "  --output=FILE    write the answer to FILE instead of standard output,\n"
    "                   in every mode: FILE is replaced in one step at the end,\n"
    "                   its permissions kept, so that a log may be written\n"
    "                   back over itself; on a failure FILE is left as it\n"
    "                   was, and the status is 3\n"
    "  --quiet          with --adif, no line on standard error that sums up\n"
    "                   the run (records read, DISTANCE added, kept, replaced,\n"
    "                   without a place, refused); what is named is still named\n"
    "  --help           this text\n"
    "  --version        the version of zarv\n"
    "  --               every word after it is a locator\n"
    "A value that is a name (wgs84, km, json, replace...) may be given in\n"
    "any case.\n"
    "\n"
    "Environment:\n"
    "  OWNZARV          your own locator, for a first word of - and --from=-\n"
    "  LC_ALL, LC_CTYPE, LANG\n"
    "                   the first of them that is set and not empty chooses\n"
    "                   how frames and the degree sign are written: as UTF-8\n"
    "                   where it names UTF-8 (UTF-8 or utf8, in any case), as\n"
    "                   code page 437 bytes otherwise, and when none is set\n";

bool read_options(int argc, const char *const argv[], Settings &settings,
                  std::string &error)
{
    // Words are added to settings.words in their order and options take effect as they are met. On
    // false, error is set and the settings may be half filled; on true, error is left alone.
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        // Two dashes make an option, one does not: "-" for the home locator and "-0.125" for a
        // longitude are words. word[2] can be read since the first two characters have just been
        // matched.
        if (options_end || std::strncmp(word, "--", 2) != 0 || word[2] == '\0') {
            // The first "--" is dropped and turns the rest into words; a second one is then a word
            // like any other.
            if (!options_end && std::strcmp(word, "--") == 0)
                options_end = true;
            else
                settings.words.push_back(word);
            continue;
        }

        // Set before the option is looked up, and not by a bare "--", which has left the loop body
        // above.
        settings.options_given = true;
        // The first "=" parts name from value, so a value may hold more of them: --output=a=b
        // names the file "a=b".
        const char *equals = std::strchr(word, '=');
        const std::string given =
            equals != nullptr ? std::string(word, equals) : std::string(word);
        // `given` has at least its two dashes, so substr is in range; "--=x" leaves an empty name,
        // which is then refused as unrecognized.
        const Option *option = find_option(given.substr(2));
        if (option == nullptr) {
            // A mode of the table that its option alone asks for.
            const Mode *mode = find_mode(given.substr(2));
            // A mode with a test of its own must not be asked for by its bit, because asked_for
            // would call that test and ignore the bit.
            if (mode == nullptr || mode->asked != nullptr) {
                error = option_error("unrecognized option '" + given + "'");
                return false;
            }
            if (equals != nullptr) {
                error = option_error("option '" + given + "' takes no value");
                return false;
            }
            ask_for(*mode, settings);
            continue;
        }
        // A flag does not take the next word: in "--adif replace" the second word is a file to
        // read, and only --adif=replace reaches set_adif.
        if (option->flag != nullptr) {
            if (equals != nullptr && option->apply == nullptr) {
                error = option_error("option '" + given + "' takes no value");
                return false;
            }
            // The value is read before the flag is set. Without "=" the setter is not called, so a
            // bare --adif after --adif=replace still replaces.
            if (equals != nullptr && !option->apply(settings, equals + 1)) {
                error = invalid_value(*option, given, equals + 1);
                return false;
            }
            settings.*option->flag = true;
            // Ends the reading at once: faults after --help or --version go unreported, while one
            // before them has already stopped the run.
            if (settings.help || settings.version)
                return true;
            continue;
        }
        const char *value;
        // An "=" with nothing after it gives an empty value and does not fall back on the next
        // word. Without "=" the next word is taken whatever it looks like, so "--from -" works and
        // "--output --quiet" names a file "--quiet"; ++i keeps that word from being read again.
        if (equals != nullptr)
            value = equals + 1;
        else if (i + 1 < argc)
            value = argv[++i];
        else {
            error = option_error("option '" + given + "' requires a value");
            return false;
        }
        // For an option given twice the later value holds, since each setter writes over what the
        // earlier one stored.
        if (!option->apply(settings, value)) {
            error = invalid_value(*option, given, value);
            return false;
        }
    }
    // Each option is sound by itself at this point; the mode and the default format are still to
    // be chosen by check_run.
    return true;
}

}  // namespace zarv
