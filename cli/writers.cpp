/*
 * Keeps the one list of formats that both the lookup by name and the names shown in messages walk,
 * in its order.
 */
#include <cstring>

#include "cli/writer.hpp"

namespace zarv {

namespace {

// Every format, by the name --format takes.
const Writer *const writers[] = {&table_writer, &json_writer, &csv_writer};

}  // namespace

std::string miscount_text(int count, int wanted)
{
    return "expected " + std::to_string(wanted) + (wanted == 1 ? " word" : " words") +
           ", got " + std::to_string(count);
}

const Writer *find_writer(const char *name)
{
    // The match is exact, case included; `name` must not be null, as strcmp reads it.
    for (const Writer *w : writers)
        if (std::strcmp(w->name, name) == 0)
            return w;
    return nullptr;
}

std::string writer_names()
{
    std::string names;
    // `names` is empty only before the first name, so no comma leads.
    for (const Writer *w : writers)
        names += names.empty() ? w->name : std::string(", ") + w->name;
    return names;
}

}  // namespace zarv
