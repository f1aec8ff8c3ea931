/*
 * Holds the list of output formats and answers questions about it: which format bears a name,
 * which can write a kind of answer, and how their names read in a message. A hook a format leaves
 * alone points to one of the empty functions here, so comparing a hook with its empty function
 * tells whether the format set it. The rest turns a fault's codes into the words that messages and
 * data formats share.
 */
#include <cstring>

#include "cli/format/format.hpp"
#include "text/upper.hpp"

namespace zarv {

namespace unset {

// These do nothing when called, but their addresses carry meaning: `writes` takes any other
// address as support for an answer. A format that set a hook to an empty function of its own would
// therefore count as writing it.
void begin(Kind, bool, const Settings &, Sink &) {}
void coordinates(long, const Station &, const Settings &, Sink &) {}
void pair(long, const Pair &, const Settings &, Sink &) {}
void position(long, const Position &, const Settings &, Sink &) {}
void fault(long, Kind, const Fault &, const Settings &, Sink &) {}
bool grid_pair(long, const GridPair &, const Settings &, Sink &) { return false; }
void begin_contacts(const Settings &, Sink &) {}
void contact(const Contact &, const Settings &, Sink &) {}
void begin_edi(const Settings &, Sink &) {}
void edi(const EdiContact &, const Settings &, Sink &) {}
void sun(long, Kind, const SunAnswer &, const Settings &, Sink &) {}
void end(bool, const Settings &, Sink &) {}
void begin_within(const WithinCentre &, const Settings &, Sink &) {}
void within(const WithinSquare &, const Settings &, Sink &) {}
void end_within(const WithinCentre &, long, const Settings &, Sink &) {}
void begin_fields(const Property *, size_t, bool, const Settings &, Sink &) {}
void fields(long, Kind, const Property *, size_t, const Fault &, const Settings &, Sink &) {}
void begin_worked(const Settings &, Sink &) {}
void worked(const WorkedSquare &, const Settings &, Sink &) {}

}  // namespace unset

namespace {

// Every format, by the name --format takes.
const Format *const formats[] = {&table_format, &json_format, &csv_format, &geojson_format,
                                 &kml_format};

}  // namespace

// Gives the first match in list order, as a pointer to the format object itself and not a copy.
// Null has to be ruled out before use.
const Format *find_format(const char *name)
{
    for (const Format *f : formats)
        if (same_letters(f->name, name))
            return f;
    return nullptr;
}

bool writes(const Format &format, Answer answer, bool lines)
{
    // Asked before any hook, so a format that refuses batches is out for a run of lines whatever
    // it can write otherwise.
    if (lines && !format.rules.batch)
        return false;
    switch (answer) {
    case Answer::place:
        // One locator, a pair and a position can all answer a place, so two hooks out of three are
        // not enough. Hooks for what comes before or after an answer are not asked about here or
        // below: a format may leave those alone and still write the answer.
        return format.coordinates != unset::coordinates && format.pair != unset::pair &&
               format.position != unset::position;
    case Answer::contact:
        return format.contact != unset::contact;
    case Answer::edi:
        return format.edi != unset::edi;
    case Answer::sun:
        return format.sun != unset::sun;
    case Answer::squares:
        return format.within != unset::within;
    case Answer::fields:
        return format.fields != unset::fields;
    case Answer::worked:
        return format.worked != unset::worked;
    }
    return false;
}

bool writes_grid_pairs(const Format &format)
{
    return format.grid_pair != unset::grid_pair;
}

std::string format_names()
{
    std::string names;
    for (const Format *f : formats)
        names += names.empty() ? f->name : std::string(", ") + f->name;
    return names;
}

std::string map_format_names()
{
    // `last` holds back the newest name until another follows, since only the final one takes " or
    // " before it. With a single map format `names` stays empty and that name stands alone; with
    // none the result is empty.
    std::string names, last;
    for (const Format *f : formats) {
        if (!f->map)
            continue;
        if (!last.empty())
            names += names.empty() ? last : ", " + last;
        last = f->name;
    }
    return names.empty() ? last : names + " or " + last;
}

std::string format_names_writing(Answer answer, bool lines)
{
    // Same holding back as in map_format_names. For json, csv, geojson and kml, `names` grows to
    // "json, csv, geojson" while `last` ends as "kml", giving "json, csv, geojson or kml".
    std::string names, last;
    for (const Format *f : formats) {
        if (!writes(*f, answer, lines))
            continue;
        if (!last.empty())
            names += names.empty() ? last : ", " + last;
        last = f->name;
    }
    return names.empty() ? last : names + " or " + last;
}

const char *reason_text(Reason reason)
{
    switch (reason) {
    case Reason::none:
        break;
    case Reason::sixty:
        return "minutes and seconds must be below 60";
    case Reason::contradicting_sign:
        return "the letter contradicts the minus sign";
    case Reason::doubled_sign:
        return "a minus sign and S or W both: give one of them";
    case Reason::two_latitudes:
        return "two latitudes and no longitude";
    case Reason::two_longitudes:
        return "two longitudes and no latitude";
    case Reason::several_angles:
        return "words past the end of one angle";
    }
    return "";
}

std::string error_text(const Fault &fault)
{
    switch (fault.error) {
    case Error::none:
        return "";
    case Error::invalid_locator:
        return "invalid locator";
    case Error::home_unset:
        return "OWNZARV is not set";
    case Error::home_invalid:
        // The value as it was read, that the reader may see what is wrong.
        return "OWNZARV '" + std::string(fault.text) + "' is not a locator";
    case Error::not_six:
        return "the table takes six-character locators only";
    case Error::same_locators:
        return "the same locator twice";
    case Error::invalid_latitude:
    case Error::invalid_longitude: {
        std::string text =
            fault.error == Error::invalid_latitude ? "invalid latitude" : "invalid longitude";
        // Without this test a fault with no reason would end in a bare colon, as reason_text gives
        // an empty string for it.
        if (fault.reason != Reason::none)
            text = text + ": " + reason_text(fault.reason);
        return text;
    }
    // The plural follows the number wanted, not the number found: 1 wanted and 3 given reads
    // "expected 1 word, got 3".
    case Error::miscount:
        return "expected " + std::to_string(fault.wanted) +
               (fault.wanted == 1 ? " word" : " words") + ", got " +
               std::to_string(fault.count);
    case Error::short_row:
        return "expected at least " + std::to_string(fault.wanted) + " fields, got " +
               std::to_string(fault.count);
    case Error::unclosed_quote:
        return "a quoted field is not closed before the end of the input";
    }
    return "";
}

}  // namespace zarv
