#include "cli/run/score.hpp"

#include <cstring>

#include "cli/answer/answer.hpp"
#include "cli/format/format.hpp"

namespace zarv {

namespace {

constexpr size_t count = 10;

// A band's values, by the names of score_names.
void values_of(const BandScore &b, Property *p)
{
    const auto n = [](long v) { return number(static_cast<double>(v)); };
    p[0].value = input(b.band);
    p[1].value = n(b.contacts);
    p[2].value = n(b.duplicates);
    p[3].value = n(b.refused);
    p[4].value = n(b.points);
    p[5].value = b.has_best ? input(b.best_call) : none();
    p[6].value = b.has_best ? input(b.best_locator) : none();
    p[7].value = b.has_best ? number(b.best_km) : none();
    p[8].value = n(b.square_count);
    p[9].value = n(b.field_count);
}

}  // namespace

// The names the log's other answers have where they mean the same (band,
// call, locator, distance), each with its unit where it has one.
const Property score_names[count] = {
    {"band", false, none()},          {"contacts", false, none()},
    {"duplicates", false, none()},    {"refused", false, none()},
    {"points", false, none()},        {"best_call", false, none()},
    {"best_locator", false, none()},  {"best_distance", true, none()},
    {"squares", false, none()},       {"fields", false, none()},
};
const size_t score_name_count = count;

namespace {

// A map of the squares worked: a band's squares each, by their locators.
void write_worked(const Scores &scores, const Settings &settings, Sink &sink)
{
    settings.format->begin_worked(settings, sink);
    for (const BandScore &b : scores.bands) {
        WorkedSquare square;
        square.band = b.band;
        for (size_t field = 0; field < 18 * 18; ++field)
            for (size_t in = 0; in < 10 * 10; ++in) {
                const size_t lon = field / 18 * 10 + in / 10, lat = field % 18 * 10 + in % 10;
                square.contacts = b.squares[lon * 180 + lat];
                if (square.contacts == 0)
                    continue;
                const char locator[] = {static_cast<char>('A' + field / 18),
                                        static_cast<char>('A' + field % 18),
                                        static_cast<char>('0' + in / 10),
                                        static_cast<char>('0' + in % 10), '\0'};
                std::memcpy(square.locator, locator, sizeof locator);
                geo::decode_area(square.locator, square.area);
                settings.format->worked(square, settings, sink);
            }
        sink.spill();
    }
    settings.format->end(true, settings, sink);
}

}  // namespace

void write_scores(const Scores &scores, const Settings &settings, Sink &sink)
{
    if (!writes(*settings.format, Answer::fields)) {
        write_worked(scores, settings, sink);
        return;
    }
    settings.format->begin_fields(score_names, count, false, settings, sink);
    Property p[count];
    for (size_t i = 0; i < count; ++i)
        p[i] = score_names[i];
    for (const BandScore &b : scores.bands) {
        values_of(b, p);
        settings.format->fields(0, Kind::coordinates, p, count, Fault(), settings, sink);
        sink.spill();
    }
    settings.format->end(true, settings, sink);
}

}  // namespace zarv
