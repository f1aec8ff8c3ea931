#include <cstring>

#include "cli/format/format.hpp"

namespace zarv {

namespace {

// Every format, by the name --format takes.
const Format *const formats[] = {&table_format, &json_format, &csv_format, &geojson_format,
                                 &kml_format};

}  // namespace

const Format *find_format(const char *name)
{
    for (const Format *f : formats)
        if (std::strcmp(f->name, name) == 0)
            return f;
    return nullptr;
}

std::string format_names()
{
    std::string names;
    for (const Format *f : formats)
        names += names.empty() ? f->name : std::string(", ") + f->name;
    return names;
}

bool writes(const Format &format, Answer answer, bool lines)
{
    if (lines && !format.rules.lines)
        return false;
    // Every answer may be an error.
    if (format.fault == nullptr)
        return false;
    switch (answer) {
    case Answer::place:
        return format.coordinates != nullptr && format.pair != nullptr &&
               format.position != nullptr;
    case Answer::sun:
        return format.sun != nullptr;
    case Answer::squares:
        return format.within != nullptr;
    case Answer::contact:
        return format.contact != nullptr;
    }
    return false;
}

std::string format_names(Answer answer, bool lines)
{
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
        return "OWNZARV is not a locator";
    case Error::not_six:
        return "the table takes six-character locators only";
    case Error::same_locators:
        return "the same locator twice";
    case Error::invalid_latitude:
        return "invalid latitude";
    case Error::invalid_longitude:
        return "invalid longitude";
    case Error::miscount:
        return "expected " + std::to_string(fault.wanted) +
               (fault.wanted == 1 ? " word" : " words") + ", got " +
               std::to_string(fault.count);
    }
    return "";
}

}  // namespace zarv
