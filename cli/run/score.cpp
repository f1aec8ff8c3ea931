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

// The total of the bands: their counts added up, as a contest of several
// bands adds them (a square worked on two bands counts on each), and the
// best DX of them all, the first band's where two tie.
BandScore total_of(const std::vector<BandScore> &bands)
{
    BandScore total;
    for (const BandScore &b : bands) {
        total.contacts += b.contacts;
        total.duplicates += b.duplicates;
        total.refused += b.refused;
        total.points += b.points;
        total.square_count += b.square_count;
        total.field_count += b.field_count;
        if (b.has_best && (!total.has_best || b.best_km > total.best_km)) {
            total.has_best = true;
            total.best_km = b.best_km;
            total.best_call = b.best_call;
            total.best_locator = b.best_locator;
        }
    }
    return total;
}

}  // namespace

// The names the log's other answers have where they mean the same (band,
// call, locator, distance), each with its unit where it has one; and the
// table's labels, in the words of its other boxes.
const Property score_names[count] = {
    {"band", false, none(), "Band"},
    {"contacts", false, none(), "Contacts"},
    {"duplicates", false, none(), "Duplicates"},
    {"refused", false, none(), "Refused"},
    {"points", false, none(), "Points"},
    {"best_call", false, none(), "Best DX"},
    {"best_locator", false, none(), "Locator"},
    {"best_distance", true, none(), "Distance"},
    {"squares", false, none(), "Squares"},
    {"fields", false, none(), "Fields"},
};
// A const at namespace scope is private to its file by default; the extern declaration in
// score.hpp is what lets others link to it.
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
                // The loops go in the order of the locators, while squares is laid out by
                // longitude, then latitude, 180 each way. For JO62, field is 9 * 18 + 14 = 176 and
                // in is 62, so lon is 96, lat 142 and the index 17422.
                const size_t lon = field / 18 * 10 + in / 10, lat = field % 18 * 10 + in % 10;
                square.contacts = b.squares[lon * 180 + lat];
                if (square.contacts == 0)
                    continue;
                const char locator[] = {static_cast<char>('A' + field / 18),
                                        static_cast<char>('A' + field % 18),
                                        static_cast<char>('0' + in / 10),
                                        static_cast<char>('0' + in % 10), '\0'};
                // Five bytes are copied, the closing NUL included, which decode_area's argument
                // needs as a string.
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
    // The data formats hold a band an answer, which a total would not be.
    if (rules_for(*settings.format).totals && scores.bands.size() > 1) {
        const BandScore total = total_of(scores.bands);
        values_of(total, p);
        p[0].value = text("all bands");
        settings.format->fields(0, Kind::coordinates, p, count, Fault(), settings, sink);
        sink.spill();
    }
    settings.format->end(true, settings, sink);
}

}  // namespace zarv
