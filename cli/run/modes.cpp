// The table of modes, and the one check of a run's options against it.
#include "cli/run/modes.hpp"

#include "cli/answer/answer.hpp"
#include "cli/answer/earth.hpp"
#include "cli/answer/sun.hpp"
#include "cli/format/format.hpp"
#include "cli/format/map_kinds.hpp"
#include "cli/run/adif.hpp"
#include "cli/run/batch.hpp"
#include "cli/run/edi.hpp"
#include "cli/run/request.hpp"
#include "cli/run/within.hpp"

namespace zarv {

namespace {

// What the modes' rules ask of the options.
bool batch_given(const Settings &s) { return s.batch; }
bool adif_given(const Settings &s) { return s.adif; }
bool edi_given(const Settings &s) { return s.edi; }
bool rule_given(const Settings &s) { return s.rule_given; }
bool score_given(const Settings &s) { return s.score; }
bool rule_not_scored(const Settings &s) { return (s.rule_given || s.multiplier_given) && !s.score; }
bool multiplier_given(const Settings &s) { return s.multiplier_given; }
bool repeats_given(const Settings &s) { return s.repeats_given; }
bool units_given(const Settings &s) { return s.unit != &kilometres; }
bool earth_given(const Settings &s) { return s.earth.kind != Earth::zarv_sphere; }
bool sun_given(const Settings &s) { return asked_for(*find_mode("sun"), s); }
bool within_given(const Settings &s) { return s.within_given; }
bool locate_given(const Settings &s) { return s.locate; }
bool from_given(const Settings &s) { return s.from != nullptr; }
bool long_path_given(const Settings &s) { return s.long_path; }
bool date_given(const Settings &s) { return s.sun_date_given; }
bool quiet_given(const Settings &s) { return s.quiet; }
// A check names what differs and writes nothing: an answer or a score
// in its place would check nothing.
bool check_answered(const Settings &s)
{
    return s.edi_how == Settings::EdiHow::check && (s.format != nullptr || s.score);
}
// --precision is read by --locate, in every mode that takes a position,
// and by --within.
bool precision_unread(const Settings &s) { return s.precision_given && !s.locate; }

static_assert(geo::first_sun_year == 1901 && geo::last_sun_year == 2099,
              "the message of today's date names the years");

// Today's date, for the sun's day where --date gives none.
const char *sun_today(Settings &settings)
{
    if (settings.sun_date_given)
        return nullptr;
    settings.sun_date = utc_date(settings.now);
    if (settings.sun_date.year < geo::first_sun_year || settings.sun_date.year > geo::last_sun_year)
        return "today's date is not from 1901 to 2099; give --date=YYYY-MM-DD";
    return nullptr;
}

int run_within_mode(Settings &settings, Streams &streams)
{
    return run_within(settings, streams);
}

int run_adif_mode(Settings &settings, Streams &streams)
{
    return run_adif(settings, streams);
}

// The sun's day at a place or two, by the words of a request.
constexpr Mode sun_mode = [] {
    Mode m;
    m.option = "sun";
    m.clashes[0] = {"adif", adif_given};
    m.clashes[1] = {"long-path", long_path_given};
    m.own[0] = {"date", date_given, "the day"};
    m.answer = Answer::sun;
    m.format = &table_format;
    m.ready = sun_today;
    m.run = run_request;
    m.respond = respond_sun;
    return m;
}();

// The squares within a distance of one place.
constexpr Mode within_mode = [] {
    Mode m;
    m.option = "within";
    m.asked = within_given;
    m.clashes[0] = {"batch", batch_given};
    m.clashes[1] = {"adif", adif_given};
    m.clashes[2] = {"sun", sun_given};
    m.clashes[3] = {"from", from_given};
    m.clashes[4] = {"long-path", long_path_given};
    m.own[0] = {"precision", precision_unread,
                "the length of the locator --locate gives, or of the squares"};
    m.sphere_only = true;
    m.words = Words::place;
    m.answer = Answer::squares;
    m.format = &table_format;
    m.run = run_within_mode;
    return m;
}();

// A log, from the files named or standard input, written back or
// answered record by record.
constexpr Mode adif_mode = [] {
    Mode m;
    m.option = "adif";
    m.asked = adif_given;
    m.clashes[0] = {"batch", batch_given};
    m.clashes[1] = {"locate", locate_given};
    m.clashes[2] = {"long-path", long_path_given,
                    "--long-path is for the table; in a log, ANT_PATH chooses the path"};
    m.clashes[3] = {"rule", rule_not_scored,
                    "--rule and --multiplier score --edi, or --adif with --score"};
    m.own[0] = {"quiet", quiet_given, "an option"};
    m.own[1] = {"score", score_given, "the score of a log"};
    m.own[2] = {"rule", rule_given, "the scoring"};
    m.own[3] = {"multiplier", multiplier_given, "the band multiplier"};
    m.words = Words::log;
    m.answer = Answer::contact;
    m.own_output = "the log";
    m.own_unit = "a log's DISTANCE is in km, as ADIF has it";
    m.run = run_adif_mode;
    return m;
}();

int run_edi_mode(Settings &settings, Streams &streams)
{
    return run_edi(settings, streams);
}

// An EDI log (REG1TEST), from the files named or standard input, scored
// by a contest's rule: written back with its points and claimed figures,
// checked, or answered record by record.
constexpr Mode edi_mode = [] {
    Mode m;
    m.option = "edi";
    m.asked = edi_given;
    m.clashes[0] = {"batch", batch_given};
    m.clashes[1] = {"adif", adif_given};
    m.clashes[2] = {"locate", locate_given};
    m.clashes[3] = {"long-path", long_path_given};
    m.clashes[4] = {"earth", earth_given,
                    "--edi measures on the IARU sphere, 111.2 km a degree; --earth does not go with it"};
    m.clashes[5] = {"units", units_given, "--edi measures in km, as the contest rule does"};
    m.clashes[6] = {"format", check_answered,
                    "--edi=check names what differs and writes nothing; --format and --score "
                    "answer the log instead and do not go with it"};
    m.own[0] = {"rule", rule_given, "the scoring"};
    m.own[1] = {"multiplier", multiplier_given, "the band multiplier"};
    m.own[2] = {"score", score_given, "the score of a log"};
    m.own[3] = {"repeats", repeats_given, "the repeats a contest allows"};
    m.words = Words::log;
    m.answer = Answer::edi;
    m.own_output = "the log";
    m.ready = edi_ready;
    m.run = run_edi_mode;
    return m;
}();

// The plain answer: a locator, a pair or a position.
constexpr Mode place_mode = [] {
    Mode m;
    m.format = &table_format;
    m.run = run_request;
    m.respond = respond;
    return m;
}();

const Mode rows[] = {sun_mode, within_mode, adif_mode, edi_mode, place_mode};

// Settings::asked holds a bit for each.
static_assert(std::size(rows) <= sizeof(unsigned long) * 8, "a bit for every mode");

}  // namespace

const ModeTable modes = {rows, std::size(rows)};

namespace {

// The bit of Settings::asked that stands for `mode`.
unsigned long asked_bit(const Mode &mode)
{
    return 1UL << (&mode - modes.begin());
}

}  // namespace

bool asked_for(const Mode &mode, const Settings &settings)
{
    if (mode.option == nullptr)
        return true;
    if (mode.asked != nullptr)
        return mode.asked(settings);
    return (settings.asked & asked_bit(mode)) != 0;
}

void ask_for(const Mode &mode, Settings &settings)
{
    settings.asked |= asked_bit(mode);
}

const Mode *find_mode(std::string_view name)
{
    for (const Mode &mode : modes)
        if (mode.option != nullptr && name == mode.option)
            return &mode;
    return nullptr;
}

const Mode &mode_of(const Settings &settings)
{
    for (const Mode &mode : modes)
        if (asked_for(mode, settings))
            return mode;
    return modes.plain();
}

namespace {

// "--within takes one locator".
std::string named(const Mode &mode)
{
    return mode.option != nullptr ? std::string("--") + mode.option : std::string();
}

// Why a station given by --from is refused.
std::string from_fault(const Fault &fault)
{
    return fault.error == Error::invalid_locator ? "it is no locator" : error_text(fault);
}

// The message for a station given by --from that is no locator; empty
// when it is one, or when none is given.
std::string refused_from(const Settings &settings, Takes takes)
{
    if (settings.from == nullptr)
        return "";
    Station a;
    answer_first(settings.from, takes, settings, a);
    if (a.error == Error::none)
        return "";
    return "invalid value '" + std::string(a.input) + "' for option '--from'; " +
           from_fault(fault_of(a));
}

// What the words of `mode` must be, where they are wrong; empty when they
// are right or when their count is the answer's to judge (the usage text).
std::string refused_words(const Mode &mode, const Settings &settings)
{
    switch (mode.words) {
    case Words::request:
        // Both fix what every word is.
        if (settings.locate && settings.from != nullptr)
            return "--locate and --from do not go together";
        return "";
    case Words::place: {
        std::string_view words[most_position_words];
        request_words(settings.words, words);
        if (settings.locate ? one_position(words, settings.words.size())
                            : settings.words.size() == 1)
            return "";
        return settings.locate ? named(mode) + " --locate takes one latitude and one longitude"
                               : named(mode) + " takes one locator";
    }
    case Words::log:
        return "";  // the files the log is read from
    }
    return "";
}

// The kind of every answer of a run of `mode`, where the options or the
// words fix it: one locator, a pair or a position; false for a log, a
// batch whose lines decide, or words that ask for none (the usage text).
bool run_kind(const Mode &mode, const Settings &settings, Kind &kind)
{
    switch (mode.words) {
    case Words::place:
        kind = settings.locate ? Kind::position : Kind::coordinates;
        return true;
    case Words::request: {
        if (fixed_kind(settings, kind))
            return true;
        if (settings.batch)
            return false;
        std::string_view words[most_position_words];
        request_words(settings.words, words);
        return kind_for(settings, words, settings.words.size(), kind);
    }
    case Words::log:
        break;
    }
    return false;
}

// Why --features is refused for a map of `answer` in the run's format,
// whose answers are all of `kind` where it is not null: for a format that
// is no map, or naming none of the kinds the map draws; empty where it is
// not given or takes.
std::string refused_features(const Settings &settings, Answer answer, const Kind *kind)
{
    if (!settings.features_given)
        return "";
    if (settings.format == nullptr || !settings.format->map)
        return "--features chooses what a map draws; it is for --format=" + map_format_names();
    const unsigned drawn = map_kinds_of(answer, kind);
    if ((settings.features & drawn) != 0)
        return "";
    std::string kinds;
    for (size_t k = 0; k < std::size(map_kind_names); ++k)
        if (drawn & map_kind_bit(static_cast<MapKind>(k)))
            (kinds += kinds.empty() ? "" : ", ") += map_kind_names[k];
    return "--features names nothing this map draws; it draws " + kinds;
}

// What CSV input (--columns) asks of the other options; empty where they
// go with it, or where it is not asked for.
std::string refused_csv_input(const Mode &mode, const Settings &settings)
{
    if (settings.column_count == 0)
        return settings.separator != 0 ? "--separator is of CSV input, which --columns asks for"
                                       : "";
    if (!settings.batch || mode.words != Words::request)
        return "--columns is for the input of --batch";
    Kind kind;
    if (!kind_for(settings, no_words, static_cast<size_t>(settings.column_count), kind)) {
        if (settings.locate)
            return "--columns with --locate names two columns, a latitude and a longitude";
        return "--columns with --from names one column, station B's locator";
    }
    if (settings.format != &csv_format && settings.format != &json_format)
        return std::string("--columns writes csv or json, not the ") + settings.format->name;
    return "";
}

// Whether any mode that owns the option `own` is asked for.
bool owner_asked(const Mode::Own &own, const Settings &settings)
{
    for (const Mode &mode : modes)
        for (const Mode::Own &o : mode.own)
            if (o.given == own.given && asked_for(mode, settings))
                return true;
    return false;
}

// The modes that own it, by their options: "--adif or --edi".
std::string owners(const Mode::Own &own)
{
    std::string names;
    for (const Mode &mode : modes)
        for (const Mode::Own &o : mode.own)
            if (o.given == own.given)
                names += (names.empty() ? "" : " or ") + named(mode);
    return names;
}

// The last mode of the table that owns it.
const Mode *last_owner(const Mode::Own &own)
{
    const Mode *last = nullptr;
    for (const Mode &mode : modes)
        for (const Mode::Own &o : mode.own)
            if (o.given == own.given)
                last = &mode;
    return last;
}

}  // namespace

std::string check_run(Settings &settings)
{
    // An option of modes none of which is asked for, named once, by the
    // last of them.
    for (const Mode &mode : modes)
        for (const Mode::Own &own : mode.own)
            if (own.given != nullptr && own.given(settings) && !owner_asked(own, settings) &&
                &mode == last_owner(own))
                return std::string("--") + own.option + " is " + own.is + " of " +
                       owners(own);
    // What does not go with each mode asked for, in the table's order.
    for (const Mode &mode : modes) {
        if (!asked_for(mode, settings))
            continue;
        for (const Clash &clash : mode.clashes)
            if (clash.given != nullptr && clash.given(settings))
                return clash.message != nullptr
                           ? clash.message
                           : named(mode) + " and --" + clash.option + " do not go together";
    }
    // Two modes asked for at once that name no clash of their own.
    const Mode *first = nullptr;
    for (const Mode &mode : modes) {
        if (mode.option == nullptr || !asked_for(mode, settings))
            continue;
        if (first != nullptr)
            return named(*first) + " and " + named(mode) + " do not go together";
        first = &mode;
    }
    const Mode &mode = mode_of(settings);
    settings.mode = &mode;
    if (mode.ready != nullptr)
        if (const char *why = mode.ready(settings))
            return why;
    if (mode.sphere_only && !is_sphere(settings.earth))
        return named(mode) + " measures on a sphere; --earth=wgs84 does not go with it";
    // The format: the one named, or the mode's own; a log's score is
    // a mode's own answer, the table's by default.
    const bool lines = settings.batch && mode.words == Words::request;
    if (settings.score) {
        if (units_given(settings) || earth_given(settings))
            return "--score measures in km on the IARU sphere, 111.2 km a degree; --units and "
                   "--earth do not go with it";
        if (settings.format == nullptr)
            settings.format = &table_format;
        // A map of the squares worked where the format is a map.
        const bool map = writes(*settings.format, Answer::worked);
        if (!writes(*settings.format, Answer::fields) && !map)
            return "--score writes " + format_names_writing(Answer::fields) + ", not the " +
                   settings.format->name;
        const std::string features = refused_features(settings, Answer::worked, nullptr);
        if (!features.empty())
            return features;
        return refused_from(settings, every_length);
    }
    if (settings.format == nullptr)
        settings.format = lines ? &csv_format : mode.format;
    if (settings.format == nullptr) {
        if (mode.own_unit != nullptr && settings.unit->km != kilometres.km)
            return std::string(mode.own_unit) + "; --units is for --format=" +
                   format_names_writing(mode.answer, false);
    } else if (!writes(*settings.format, mode.answer, false)) {
        return named(mode) + " writes " + (mode.own_output != nullptr ? std::string(mode.own_output) + ", " : std::string()) +
               format_names_writing(mode.answer, false) + ", not the " + settings.format->name;
    } else if (lines && !writes(*settings.format, mode.answer, true)) {
        return "--batch writes " + format_names_writing(mode.answer, true) + ", not the " +
               settings.format->name;
    }
    // The kinds of feature a map draws, of those the maps of the run's
    // kind of answer have.
    Kind kind;
    const std::string features =
        refused_features(settings, mode.answer, run_kind(mode, settings, kind) ? &kind : nullptr);
    if (!features.empty())
        return features;
    const std::string csv_input = refused_csv_input(mode, settings);
    if (!csv_input.empty())
        return csv_input;
    const std::string words = refused_words(mode, settings);
    if (!words.empty())
        return words;
    // A log's own output takes what the data formats take.
    return refused_from(settings,
                        settings.format != nullptr ? locators_taken(settings) : every_length);
}

}  // namespace zarv
