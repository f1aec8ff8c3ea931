// The nearest point of an area to a position, and the walk through the
// cells of one locator length in order of their nearest points.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geo/geo.hpp"

namespace geo {

namespace {

// How far the computed angle of a cell may lie from its exact value, and
// more: each term of the haversines below is good to a few units in the
// 16th digit of 1, and the atan2 of their square roots keeps that, so the
// angles are good to about 1e-15 whatever their size. The walk trusts no
// ordering of angles closer than this together.
constexpr double slack = 1e-12;

// Sine and cosine of `x` degrees, 0 <= x <= 180, each from the nearest
// quarter turn (90 - x and 180 - x are exact there): the poles, a quarter
// and half a turn of longitude give exact 0 and 1, and the small values
// near them keep every digit.
void sin_cos_degrees(double x, double &s, double &c)
{
    if (x <= 45) {
        s = std::sin(x * degree);
        c = std::cos(x * degree);
    } else if (x <= 135) {
        const double r = (90 - x) * degree;
        s = std::cos(r);
        c = std::sin(r);
    } else {
        const double r = (180 - x) * degree;
        s = std::sin(r);
        c = -std::cos(r);
    }
}

// The same for a latitude, -90 to 90.
void sin_cos_latitude(double latitude, double &s, double &c)
{
    sin_cos_degrees(std::fabs(latitude), s, c);
    if (latitude < 0)
        s = -s;
}

// sin^2 of half of `x` degrees, -180 to 180.
double sin_squared_half(double x)
{
    double s, c;
    sin_cos_degrees(std::fabs(x) / 2, s, c);
    return s * s;
}

// A difference of longitudes (two of -180 to 180) in (-180, 180]; both
// corrections are exact.
double wrapped(double x)
{
    if (x > 180)
        return x - 360;
    if (x <= -180)
        return x + 360;
    return x;
}

Nearby::Position position_of(double latitude, double longitude)
{
    Nearby::Position p;
    p.latitude = latitude;
    p.longitude = longitude;
    sin_cos_latitude(latitude, p.sin_latitude, p.cos_latitude);
    return p;
}

// The line of an axis of `count` cells over `span` degrees, edges and
// centres counted by turns from its start, that `value` is: the double
// nearest to it, as the cells' edges and centres are. -1 where it is none.
long line_at(double value, long count, long span)
{
    if (count <= 0)
        return -1;
    const double at = (value + static_cast<double>(span / 2)) / static_cast<double>(span) * 2 *
                      static_cast<double>(count);
    if (!(at > -1 && at < static_cast<double>(2 * count + 1)))
        return -1;
    const long nearest = std::lround(at);
    for (long twice = std::max(nearest - 1, 0L); twice <= std::min(nearest + 1, 2 * count);
         ++twice)
        if (static_cast<double>(span / 2 * (twice - count)) / static_cast<double>(count) ==
            value)
            return twice;
    return -1;
}

// A cell and its mirror image about a meridian or a parallel of the
// grid's edges and centres lie equally far from a position on that line:
// across the meridian in any row, and along the meridian in the position's
// own column. The doubles of their edges are no images of each other,
// though, and would round the two angles apart; so a cell on one side is
// measured as its image on the other, east and north of the position.
// (About the equator every column mirrors, and needs nothing of this: the
// terms of opposite latitudes are the same doubles.)

// The column measured for `column`, of a grid of `count`, from a position
// on the meridian `line` (line_at) or on none (-1): itself where its west
// edge lies less than half a turn east of the position, else its image.
long measured_column(long count, long line, long column)
{
    if (line < 0)
        return column;
    const long east = ((2 * column - line) % (2 * count) + 2 * count) % (2 * count);
    return east < count ? column : ((line - 1 - column) % count + count) % count;
}

// The row measured for the own column's cell of `row`, from a position on
// the parallel `line` or on none: itself north of the position or where
// its image would lie beyond a pole, else its image.
long measured_row(long count, long line, long row)
{
    if (line < 0 || 2 * row >= line || line - 1 - row >= count)
        return row;
    return line - 1 - row;
}

// The column of an area between meridians `west` and `east`, seen from
// the position. Outside the column its nearer meridian (the smaller
// difference of longitude, round either way) holds the nearest point:
// along a parallel the distance grows with the difference up to 180
// degrees, so the nearest point of either parallel edge is its end on
// that meridian.
// The same from the differences of longitude from the position to the
// area's west and east meridians, each in (-180, 180].
Nearby::Meridian meridian_from(const Nearby::Position &p, double to_west, double to_east)
{
    Nearby::Meridian m{};
    m.inside = to_west <= 0 && to_east >= 0;
    if (m.inside)
        return m;
    const double x = std::min(std::fabs(to_west), std::fabs(to_east));
    m.far = x > 90;
    double s, c, half_s, half_c;
    sin_cos_degrees(x, s, c);
    sin_cos_degrees(x / 2, half_s, half_c);
    m.hav = half_s * half_s;
    m.cohav = half_c * half_c;
    // The great circle through the position that crosses the meridian at
    // a right angle meets it at the foot, the meridian's nearest point;
    // there the angle's sine is cos(latitude) sin(x) and its cosine the
    // hypotenuse below.
    const double across = p.cos_latitude * c;
    m.foot = std::atan2(p.sin_latitude, across);
    m.foot_angle = std::atan2(p.cos_latitude * s, std::hypot(p.sin_latitude, across));
    return m;
}

Nearby::Meridian meridian_of(const Nearby::Position &p, double west, double east)
{
    return meridian_from(p, wrapped(west - p.longitude), wrapped(east - p.longitude));
}

// The difference of longitude, in (-180, 180], from the meridian `line`
// (line_at) of a grid of `count` columns to its meridian `twice`, both
// counted in half cells. Near 180 degrees the edges' doubles keep fewer
// digits of their fraction than near 0, and a difference across 180 taken
// from them is off from the exact one by far more than a unit of its last
// digit; counted in half cells and divided once, as the edges are made,
// it is the double nearest the exact difference wherever the two lie, so
// that the grid turned half round gives the very same angles.
double line_difference(long count, long line, long twice)
{
    long d = twice - line;
    if (d > count)
        d -= 2 * count;
    else if (d <= -count)
        d += 2 * count;
    return static_cast<double>(180 * d) / static_cast<double>(count);
}

// The haversine terms from the position to the parallel at `latitude`.
Nearby::Parallel parallel_of(const Nearby::Position &p, double latitude)
{
    double s, c;
    sin_cos_latitude(latitude, s, c);
    return {sin_squared_half(latitude - p.latitude), sin_squared_half(latitude + p.latitude),
            p.cos_latitude * c};
}

// The angle to the point of parallel `e` at the longitude of meridian
// terms `hav` and `cohav`. With h the haversine of the angle, h =
// hav(difference of latitudes) + cos cos hav(longitude), and 1 - h the
// haversine of the angle to the antipode, of the same form with the sum
// of latitudes and the cohaversine; each a sum of terms that are not
// negative, so the atan2 of their roots is good near 0 and near pi alike.
// A position at a pole has cosines 0: the longitude then adds nothing,
// and the cells of a row give the very same double.
double to_parallel(const Nearby::Parallel &e, double hav, double cohav)
{
    return 2 * std::atan2(std::sqrt(e.hav_difference + e.cosines * hav),
                          std::sqrt(e.hav_sum + e.cosines * cohav));
}

// The row of an area between parallels `south` and `north` (degrees).
Nearby::Band band_of(const Nearby::Position &p, long row, double south, double north)
{
    Nearby::Band b;
    b.row = row;
    b.south = south * degree;
    b.north = north * degree;
    b.south_edge = parallel_of(p, south);
    b.north_edge = parallel_of(p, north);
    // In the position's own column the nearest point is straight north or
    // south of it; the same expression as for the other columns, so that
    // at a pole the whole row gives one angle.
    if (p.latitude > north)
        b.own = to_parallel(b.north_edge, 0.0, 1.0);
    else if (p.latitude < south)
        b.own = to_parallel(b.south_edge, 0.0, 1.0);
    else
        b.own = 0;
    return b;
}

// The column `column` of the grid of `length`, and its row `row`, from a
// position on the lines `column_line` and `row_line` of the grid or on
// none (-1), measured as their images are.
Nearby::Meridian grid_meridian(const Nearby::Position &p, int length, long column_line,
                               long column)
{
    const long n = grid_cells_per_axis(length);
    const long measured = measured_column(n, column_line, column);
    if (column_line >= 0)
        return meridian_from(p, line_difference(n, column_line, 2 * measured),
                             line_difference(n, column_line, 2 * measured + 2));
    const Area a = cell_area(length, measured, 0);
    return meridian_of(p, a.west, a.east);
}

Nearby::Band grid_band(const Nearby::Position &p, int length, long row_line, long row)
{
    const Area a = cell_area(length, 0, row);
    Nearby::Band b = band_of(p, row, a.south, a.north);
    const long measured = measured_row(grid_cells_per_axis(length), row_line, row);
    if (measured != row)
        b.own = to_parallel(parallel_of(p, cell_area(length, 0, measured).south), 0.0, 1.0);
    return b;
}

// The angle to the nearest point of the cell of column `m` and row `b`.
double angle_at(const Nearby::Meridian &m, const Nearby::Band &b)
{
    if (m.inside)
        return b.own;
    if (m.far) {
        // More than a quarter turn away, the meridian's distance from the
        // position rises from one pole and falls to the other, so its
        // least on the edge is at one of the two corners: the one of the
        // smaller tan^2 of half the angle, h / (1 - h).
        const Nearby::Parallel &n = b.north_edge, &s = b.south_edge;
        const double hn = n.hav_difference + n.cosines * m.hav;
        const double an = n.hav_sum + n.cosines * m.cohav;
        const double hs = s.hav_difference + s.cosines * m.hav;
        const double as = s.hav_sum + s.cosines * m.cohav;
        if (hn * as <= hs * an)
            return 2 * std::atan2(std::sqrt(hn), std::sqrt(an));
        return 2 * std::atan2(std::sqrt(hs), std::sqrt(as));
    }
    // Within a quarter turn the distance falls to the foot and rises after
    // it: the nearest point of the edge is the foot held to its ends.
    if (m.foot > b.north)
        return to_parallel(b.north_edge, m.hav, m.cohav);
    if (m.foot < b.south)
        return to_parallel(b.south_edge, m.hav, m.cohav);
    return m.foot_angle;
}

// The column `offset` columns east or west of the walk's own, made when a
// stream first reaches it.
const Nearby::Meridian &meridian_at(Nearby &walk, bool east, long offset)
{
    std::vector<Nearby::Meridian> &made = east ? walk.eastward : walk.westward;
    while (static_cast<long>(made.size()) <= offset) {
        const long d = static_cast<long>(made.size());
        const long column = east ? (walk.own_column + d) % walk.count
                                 : (walk.own_column - d + walk.count) % walk.count;
        made.push_back(grid_meridian(walk.position, walk.length, walk.column_line, column));
    }
    return made[static_cast<size_t>(offset)];
}

// Moves the head at `i` down the heap of streams to its place. A head
// put back after its stream moved on mostly belongs near the leaves, so
// the hole goes down to a leaf by the lesser children first, one
// comparison a level and no branch to mispredict, and the head then
// rises the little way back to its place.
void sift_down(std::vector<Nearby::Head> &heap, size_t i)
{
    const size_t n = heap.size(), start = i;
    const Nearby::Head moving = heap[i];
    size_t child = 2 * i + 1;
    for (; child + 1 < n; child = 2 * i + 1) {
        child += static_cast<size_t>(heap[child + 1].key < heap[child].key);
        heap[i] = heap[child];
        i = child;
    }
    if (child < n) {
        heap[i] = heap[child];
        i = child;
    }
    while (i > start) {
        const size_t parent = (i - 1) / 2;
        if (!(moving.key < heap[parent].key))
            break;
        heap[i] = heap[parent];
        i = parent;
    }
    heap[i] = moving;
}

void drop_top(std::vector<Nearby::Head> &heap)
{
    heap.front() = heap.back();
    heap.pop_back();
    if (!heap.empty())
        sift_down(heap, 0);
}

// The order of cells waiting: the greater first of the pair comes later.
bool later(const Nearby::Waiting &a, const Nearby::Waiting &b)
{
    return a.angle != b.angle ? a.angle > b.angle : a.order > b.order;
}

// Adds row `row` to the walk when any of its cells may be within reach:
// its own column's cell is the row's nearest.
bool add_row(Nearby &walk, long row)
{
    const Nearby::Band band = grid_band(walk.position, walk.length, walk.row_line, row);
    const double reach = walk.max_angle + slack;
    if (!(band.own <= reach))
        return false;
    const int index = static_cast<int>(walk.bands.size());
    walk.bands.push_back(band);
    // East from the own column to the one half a turn round, which holds
    // the position's antimeridian, and west up to the column before it:
    // every column once, each stream moving away from the position.
    const long half = walk.count / 2;
    walk.streams.push_back({index, true, 0, half, band.own});
    walk.heap.push_back({band.own, static_cast<int>(walk.streams.size()) - 1});
    const double west = angle_at(meridian_at(walk, false, 1), band);
    if (west <= reach) {
        walk.streams.push_back({index, false, 1, half - 1, west});
        walk.heap.push_back({west, static_cast<int>(walk.streams.size()) - 1});
    }
    return true;
}

}  // namespace

double nearest_angle(double latitude, double longitude, const Area &area)
{
    const Nearby::Position p = position_of(latitude, longitude);
    return angle_at(meridian_of(p, area.west, area.east), band_of(p, 0, area.south, area.north));
}

double nearest_angle(double latitude, double longitude, int length, long column, long row)
{
    const Nearby::Position p = position_of(latitude, longitude);
    const long n = grid_cells_per_axis(length);
    return angle_at(grid_meridian(p, length, line_at(longitude, n, 360), column),
                    grid_band(p, length, line_at(latitude, n, 180), row));
}

void start_nearby(Nearby &walk, double latitude, double longitude, int length,
                  double max_angle)
{
    walk.position = position_of(latitude, longitude);
    walk.length = length;
    walk.count = grid_cells_per_axis(length);
    walk.max_angle = max_angle;
    walk.column_line = line_at(longitude, walk.count, 360);
    walk.row_line = line_at(latitude, walk.count, 180);
    walk.bands.clear();
    walk.streams.clear();
    walk.heap.clear();
    walk.eastward.clear();
    walk.westward.clear();
    walk.waiting.clear();
    const long n = walk.count;
    if (n == 0 || !(max_angle >= 0))
        return;

    // The column and row that hold the position, from the nearest
    // multiple of the cell's size, then a neighbour where rounding put
    // the position just beyond an edge. 180 comes to the last column and
    // -180 to the first, which both hold that meridian; 90 to the last
    // row.
    const auto clamped = [n](double at) {
        return std::min(std::max(static_cast<long>(std::floor(at)), 0L), n - 1);
    };
    const auto holds = [&walk](long column) {
        const Area a = cell_area(walk.length, column, 0);
        return meridian_of(walk.position, a.west, a.east).inside;
    };
    long column = clamped((longitude + 180) / 360 * static_cast<double>(n)) % n;
    if (!holds(column)) {
        if (holds((column + n - 1) % n))
            column = (column + n - 1) % n;
        else if (holds((column + 1) % n))
            column = (column + 1) % n;
    }
    walk.own_column = column;
    meridian_at(walk, true, 0);
    meridian_at(walk, false, 0);

    // Rows out from the own row while their nearest cell is within reach;
    // the angle to a row's own cell grows with the rows between.
    const long own_row = clamped((latitude + 90) / 180 * static_cast<double>(n));
    add_row(walk, own_row);
    for (long row = own_row + 1; row < n && add_row(walk, row); ++row) {
    }
    for (long row = own_row - 1; row >= 0 && add_row(walk, row); --row) {
    }
    for (size_t i = walk.heap.size() / 2; i-- > 0;)
        sift_down(walk.heap, i);
}

bool next_nearby(Nearby &walk, NearbyCell &cell)
{
    // A stream's angles rise but for rounding, so a stream whose greatest
    // angle so far is k gives nothing below k - slack from now on. A cell
    // is given once nothing still to come can go before it; until then it
    // waits with the others in order of angle and locator, which gives
    // equal angles in the order of their locators' texts.
    const double reach = walk.max_angle + slack;
    for (;;) {
        if (!walk.waiting.empty() &&
            (walk.heap.empty() || walk.waiting.front().angle < walk.heap.front().key - slack)) {
            std::pop_heap(walk.waiting.begin(), walk.waiting.end(), later);
            const Nearby::Waiting &w = walk.waiting.back();
            cell = {w.column, w.row, w.angle};
            walk.waiting.pop_back();
            return true;
        }
        if (walk.heap.empty())
            return false;

        Nearby::Head &top = walk.heap.front();
        Nearby::Stream &s = walk.streams[static_cast<size_t>(top.stream)];
        const Nearby::Band &band = walk.bands[static_cast<size_t>(s.band)];
        const double angle = s.angle;
        const long n = walk.count;
        const long column = s.east ? (walk.own_column + s.offset) % n
                                   : (walk.own_column - s.offset + n) % n;
        // The stream's next cell, or its end: past its last column, or
        // beyond reach, after which none of it comes back within.
        bool more = false;
        if (s.offset < s.last) {
            ++s.offset;
            s.angle = angle_at(meridian_at(walk, s.east, s.offset), band);
            more = s.angle <= reach;
        }
        if (more) {
            top.key = std::max(top.key, s.angle);
            sift_down(walk.heap, 0);
        } else {
            drop_top(walk.heap);
        }

        if (angle > walk.max_angle)
            continue;
        if (walk.waiting.empty() &&
            (walk.heap.empty() || angle < walk.heap.front().key - slack)) {
            cell = {column, band.row, angle};
            return true;
        }
        walk.waiting.push_back(
            {angle, locator_order(walk.length, column, band.row), column, band.row});
        std::push_heap(walk.waiting.begin(), walk.waiting.end(), later);
    }
}

}  // namespace geo
