#include "cli/answer/squares.hpp"
#include "cli/run/within.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "cli/answer/earth.hpp"
#include "cli/format/format.hpp"
#include "cli/run/request.hpp"
#include "cli/status.hpp"

namespace zarv {

namespace {

// The squares' length: --precision's, else four (the squares of VUCC),
// but fields around a field.
int square_length(const Settings &settings, const Station *station)
{
    if (settings.precision_given)
        return settings.precision;
    return station != nullptr && std::strlen(station->locator) == 2 ? 2 : 4;
}

// Lists the squares around `centre`, nearest first; gives the status.
int list_squares(WithinCentre &centre, const Settings &settings, Sink &sink)
{
    const Format &format = *settings.format;
    const double radius = sphere_radius_km(settings.earth), unit = settings.unit->km;
    const geo::Site from = geo::site(centre.longitude, centre.latitude);
    // The walk reaches a hair beyond the distance, so that no square the
    // distance takes in is lost to a rounding; each square is then held to
    // the distance as it is written.
    geo::Nearby walk;
    geo::start_nearby(walk, centre.latitude, centre.longitude, centre.length,
                      centre.distance * unit / radius * (1 + 1e-12) + 1e-15);
    format.begin_within(centre, settings, sink);
    long count = 0;
    WithinSquare square;
    const auto write = [&](const geo::NearbyCell &cell, double nearest) {
        square.nearest = nearest;
        geo::cell_locator(centre.length, cell.column, cell.row, square.locator);
        square.area = geo::cell_area(centre.length, cell.column, cell.row);
        const geo::Area &a = square.area;
        double km, ab, ba;
        const geo::Site to = geo::site(a.longitude, a.latitude);
        sphere_path(settings.earth, from, to, km, ab, ba);
        square.centre = km / unit;
        // A course means nothing from the centre itself, nor to its
        // antipode, where every course is a shortest path.
        square.has_bearing = km > 0 && !opposite(from, to);
        square.bearing = ab;
        format.within(square, settings, sink);
        ++count;
        sink.spill();
    };
    // Angles a rounding apart can give one distance as written: such a run
    // of squares is held and written in the order of their locators, as
    // the walk gives squares at one angle.
    struct Held {
        unsigned long long order;
        geo::NearbyCell cell;
    };
    std::vector<Held> run;
    double run_nearest = 0;
    const auto write_run = [&] {
        if (run.size() > 1)
            std::sort(run.begin(), run.end(),
                      [](const Held &x, const Held &y) { return x.order < y.order; });
        for (const Held &h : run)
            write(h.cell, run_nearest);
        run.clear();
    };
    geo::NearbyCell cell;
    while (geo::next_nearby(walk, cell)) {
        const double nearest = cell.angle * radius / unit;
        if (nearest > centre.distance)
            break;
        if (!run.empty() && nearest != run_nearest) {
            write_run();
            if (sink.failed)
                return exit_io_error;
        }
        run_nearest = nearest;
        run.push_back({geo::locator_order(centre.length, cell.column, cell.row), cell});
    }
    write_run();
    if (sink.failed)
        return exit_io_error;
    format.end_within(centre, count, settings, sink);
    return sink.drain() ? exit_report : exit_io_error;
}

}  // namespace

int run_within(const Settings &settings, Streams &streams)
{
    const Format &format = *settings.format;
    const Rules &rules = rules_for(format);
    Sink sink{streams.out, streams.flush, streams.context};
    if (rules.blank_line)
        put_line(sink.text, settings.charset, "\n");
    const std::vector<const char *> &words = settings.words;
    WithinCentre centre;
    centre.distance = settings.within;
    Station station;
    Position position;
    Kind kind;
    Fault fault;
    if (settings.locate) {
        kind = Kind::position;
        std::string_view given[most_position_words];
        request_words(words, given);
        answer_position(given, words.size(), settings, position);
        fault = fault_of(position);
        centre.position = &position;
        centre.latitude = position.latitude;
        centre.longitude = position.longitude;
    } else {
        kind = Kind::coordinates;
        answer_station(words[0], locators_taken(settings), station);
        fault = fault_of(station);
        centre.station = &station;
        centre.latitude = station.area.latitude;
        centre.longitude = station.area.longitude;
    }
    if (fault.error != Error::none) {
        format.begin(kind, false, settings, sink);
        format.fault(0, kind, fault, settings, sink);
        return sink.drain() ? exit_refused : exit_io_error;
    }
    centre.length = square_length(settings, centre.station);
    return list_squares(centre, settings, sink);
}

}  // namespace zarv
