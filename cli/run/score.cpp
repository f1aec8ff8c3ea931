#include "cli/run/score.hpp"

#include "cli/answer/answer.hpp"
#include "cli/format/format.hpp"

namespace zarv {

namespace {

constexpr size_t count = 9;

// A band's values, by the names of score_names.
void values_of(const BandScore &b, Property *p)
{
    const auto n = [](long v) { return number(static_cast<double>(v)); };
    p[0].value = input(b.band);
    p[1].value = n(b.contacts);
    p[2].value = n(b.duplicates);
    p[3].value = n(b.points);
    p[4].value = b.has_best ? input(b.best_call) : none();
    p[5].value = b.has_best ? input(b.best_locator) : none();
    p[6].value = b.has_best ? number(b.best_km) : none();
    p[7].value = n(b.square_count);
    p[8].value = n(b.field_count);
}

}  // namespace

// The names the log's other answers have where they mean the same (band,
// call, locator, distance), each with its unit where it has one.
const Property score_names[count] = {
    {"band", false, none()},          {"contacts", false, none()},
    {"duplicates", false, none()},    {"points", false, none()},
    {"best_call", false, none()},     {"best_locator", false, none()},
    {"best_distance", true, none()},  {"squares", false, none()},
    {"fields", false, none()},
};
const size_t score_name_count = count;

void write_scores(const Scores &scores, const Settings &settings, Sink &sink)
{
    settings.format->begin_fields(score_names, count, false, settings, sink);
    for (const BandScore &b : scores.bands) {
        Property p[count];
        for (size_t i = 0; i < count; ++i)
            p[i] = score_names[i];
        values_of(b, p);
        settings.format->fields(0, Kind::coordinates, p, count, Fault(), settings, sink);
        sink.spill();
    }
    settings.format->end(true, settings, sink);
}

}  // namespace zarv
