#include "cli/answer/grid.hpp"

#include <cstdint>
#include <cstring>

#include "text/upper.hpp"

namespace zarv {

namespace {

GridColumn columns[geo::subsquares_per_axis];
GridRow rows[geo::subsquares_per_axis];
// The edges between columns and between rows, from the west and from
// the south: the east of one area is the west of the next, the same
// double.
KeptNumber column_edges[geo::subsquares_per_axis + 1], row_edges[geo::subsquares_per_axis + 1];

// Every centre and edge of a subsquare is a multiple of 1/48 degree of at
// most 180, whose text is short: keep_number always keeps it. A column's
// or row's edges are made with it, where its neighbour has not made them.
void keep_edge(double value, KeptNumber &edge)
{
    if (edge.length == 0)
        keep_number(value, edge);
}

const GridColumn &column_at(int index)
{
    GridColumn &c = columns[index];
    if (c.centre.length == 0) {
        const geo::Area area = geo::subsquare_area({index, 0});
        c.longitude = area.longitude;
        keep_edge(area.west, column_edges[index]);
        keep_edge(area.east, column_edges[index + 1]);
        keep_number(area.longitude, c.centre);  // last: it marks the column made
    }
    return c;
}

const GridRow &row_at(int index)
{
    GridRow &r = rows[index];
    if (r.centre.length == 0) {
        const geo::Area area = geo::subsquare_area({0, index});
        const geo::Site site = geo::site(0, area.latitude);
        r.latitude = area.latitude;
        r.sin_latitude = site.sin_latitude;
        r.cos_latitude = site.cos_latitude;
        keep_edge(area.south, row_edges[index]);
        keep_edge(area.north, row_edges[index + 1]);
        keep_number(area.latitude, r.centre);
    }
    return r;
}

// Reads `word` as a six-character locator of either case.
bool read_station(std::string_view word, GridStation &station, geo::Subsquare &place)
{
    if (word.size() != 6)
        return false;
    // All six bytes at once; the seventh and eighth stay 0.
    uint64_t bytes = 0;
    std::memcpy(&bytes, word.data(), 6);
    bytes = upper_letters(bytes);
    std::memcpy(station.locator, &bytes, 7);
    if (!geo::read_subsquare(station.locator, place))
        return false;
    station.column = &column_at(place.column);
    station.row = &row_at(place.row);
    station.west_east = &column_edges[place.column];
    station.south_north = &row_edges[place.row];
    return true;
}

geo::Site site_of(const GridStation &s)
{
    return {s.column->longitude, s.row->latitude, s.row->sin_latitude, s.row->cos_latitude};
}

}  // namespace

bool answer_grid_pair(std::string_view word_a, std::string_view word_b,
                      const Settings &settings, GridPair &pair)
{
    if (word_a == "-")
        word_a = home_locator(settings.ownzarv, false);
    geo::Subsquare a, b;
    if (!read_station(word_a, pair.a, a) || !read_station(word_b, pair.b, b))
        return false;
    measure(site_of(pair.a), site_of(pair.b), a.column == b.column && a.row == b.row, settings,
            pair);
    return true;
}

}  // namespace zarv
