#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include "geo/geo.hpp"
#include "tests/geo_helpers.hpp"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double degree = pi / 180.0;
constexpr int lengths[] = {2, 4, 6, 8, 10};

std::string locator(int length, long column, long row)
{
    char text[geo::max_locator_length + 1];
    geo::cell_locator(length, column, row, text);
    return text;
}

// --- The grid of one length ---------------------------------------------

TEST(Grid, CellsPerAxisOfEveryLengthAndNoneOfOthers)
{
    const struct {
        int length;
        long count;
    } cases[] = {{2, 18}, {4, 180}, {6, 4320}, {8, 43200}, {10, 1036800},
                 {0, 0},  {1, 0},   {3, 0},    {12, 0},   {-2, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(geo::grid_cells_per_axis(c.length), c.count) << c.length;
}

TEST(Grid, KnownLocatorsAndTheirCells)
{
    const struct {
        const char *text;
        int length;
        long column, row;
    } cases[] = {
        {"AA", 2, 0, 0},
        {"RR", 2, 17, 17},
        {"JA", 2, 9, 0},
        {"AR", 2, 0, 17},
        {"JJ00", 4, 90, 90},
        {"IO91", 4, 89, 141},
        {"IO91WM", 6, 2158, 3396},
        {"RR99XX", 6, 4319, 4319},
        {"IO91WM05", 8, 21580, 33965},
        {"AA00AA00AA", 10, 0, 0},
        {"RR99XX99XX", 10, 1036799, 1036799},
        {"AR09AX09AX", 10, 0, 1036799},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(locator(c.length, c.column, c.row), c.text);
        int length = 0;
        long column = -1, row = -1;
        ASSERT_TRUE(cell_of(c.text, length, column, row));
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
}

TEST(Grid, CellOfRejectsWhatIsNoLocatorAndSetsNothing)
{
    for (const char *text : {"", "I", "IO9", "io91wm", "IO91wm", "IO91WM0", "SA", "AS",
                             "IO91WY", "IO91WM0A", "IO91WM05Y", "IO91WM05AAA", "IO 1"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        int length = 7;
        long column = 8, row = 9;
        EXPECT_FALSE(cell_of(text, length, column, row));
        EXPECT_EQ(length, 7);
        EXPECT_EQ(column, 8);
        EXPECT_EQ(row, 9);
    }
}

// The cells that stand for each length: every one of the two coarse
// grids, and of the finer ones the corners, the middle and random cells.
std::vector<std::pair<long, long>> sample_cells(int length, std::mt19937 &random)
{
    const long n = geo::grid_cells_per_axis(length);
    std::vector<std::pair<long, long>> cells;
    if (n <= 180) {
        for (long column = 0; column < n; ++column)
            for (long row = 0; row < n; ++row)
                cells.emplace_back(column, row);
        return cells;
    }
    for (long column : {0L, 1L, n / 2 - 1, n / 2, n - 1})
        for (long row : {0L, 1L, n / 2 - 1, n / 2, n - 1})
            cells.emplace_back(column, row);
    std::uniform_int_distribution<long> any(0, n - 1);
    for (int i = 0; i < 20000; ++i)
        cells.emplace_back(any(random), any(random));
    return cells;
}

TEST(Grid, CellAreaIsDecodeAreaOfTheCellsLocator)
{
    std::mt19937 random(7);
    for (int length : lengths) {
        for (const auto &[column, row] : sample_cells(length, random)) {
            const std::string text = locator(length, column, row);
            ASSERT_EQ(text.size(), static_cast<size_t>(length));
            geo::Area decoded;
            ASSERT_TRUE(geo::decode_area(text.c_str(), decoded)) << text;
            const geo::Area area = geo::cell_area(length, column, row);
            // The very same doubles, every one.
            ASSERT_EQ(area.longitude, decoded.longitude) << text;
            ASSERT_EQ(area.latitude, decoded.latitude) << text;
            ASSERT_EQ(area.west, decoded.west) << text;
            ASSERT_EQ(area.east, decoded.east) << text;
            ASSERT_EQ(area.south, decoded.south) << text;
            ASSERT_EQ(area.north, decoded.north) << text;
            int back_length;
            long back_column, back_row;
            ASSERT_TRUE(cell_of(text.c_str(), back_length, back_column, back_row));
            ASSERT_EQ(back_length, length);
            ASSERT_EQ(back_column, column) << text;
            ASSERT_EQ(back_row, row) << text;
        }
    }
}

TEST(Grid, LocatorOrderIsTheOrderOfTheTexts)
{
    std::mt19937 random(11);
    for (int length : lengths) {
        SCOPED_TRACE(length);
        const std::vector<std::pair<long, long>> cells = sample_cells(length, random);
        for (size_t i = 0; i + 1 < cells.size(); ++i) {
            const auto &a = cells[i], &b = cells[(i * 7919 + 1) % cells.size()];
            const int by_text = std::strcmp(locator(length, a.first, a.second).c_str(),
                                            locator(length, b.first, b.second).c_str());
            const unsigned long long ka = geo::locator_order(length, a.first, a.second);
            const unsigned long long kb = geo::locator_order(length, b.first, b.second);
            ASSERT_EQ(by_text < 0, ka < kb) << i;
            ASSERT_EQ(by_text == 0, ka == kb) << i;
        }
    }
    // Pairs whose order by column, then row, is the other way round: the
    // text takes a level's latitude before the next level's longitude.
    EXPECT_LT(geo::locator_order(4, 99, 99), geo::locator_order(4, 90, 100));  // JJ99, JK00
    EXPECT_LT(geo::locator_order(4, 9, 0), geo::locator_order(4, 0, 18));      // AA90, AB08
    EXPECT_LT(geo::locator_order(6, 23, 0), geo::locator_order(6, 0, 24));     // AA00XA, AA01AA
}

// --- The nearest point of an area ---------------------------------------

// A unit vector and the angle between two of them, from the cross and dot
// products: good for every angle, and nothing like the code under test.
struct Vector {
    double x, y, z;
};

Vector unit(double latitude, double longitude)
{
    const double phi = latitude * degree, lambda = longitude * degree;
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

double between(const Vector &a, const Vector &b)
{
    const double cx = a.y * b.z - a.z * b.y, cy = a.z * b.x - a.x * b.z,
                 cz = a.x * b.y - a.y * b.x;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), a.x * b.x + a.y * b.y + a.z * b.z);
}

// Whether the area holds the position, edges included; a pole lies in
// every area of the row at it.
bool holds(const geo::Area &area, double latitude, double longitude)
{
    if (std::fabs(latitude) == 90 && (latitude == area.north || latitude == area.south))
        return true;
    double d = longitude - area.west;
    if (d < 0)
        d += 360;
    if (d >= 360)
        d -= 360;
    return latitude >= area.south && latitude <= area.north && d <= area.east - area.west;
}

// The least distance found on the area's edges: `samples` + 1 points
// evenly along each, then a golden-section search between the neighbours
// of each edge's best. It is a distance to a real point of the edge; and
// no point of an edge lies further than `bound` (radians) from a sample.
struct Sampled {
    double least;          // radians
    double latitude, longitude;  // of the point
    double bound;
};

Sampled sample_edges(double latitude, double longitude, const geo::Area &area, int samples)
{
    const Vector from = unit(latitude, longitude);
    // Edge e at t in [0, 1]: the two meridians, then the two parallels.
    const auto point = [&area](int e, double t, double &lat, double &lon) {
        if (e < 2) {
            lon = e == 0 ? area.west : area.east;
            lat = area.south + (area.north - area.south) * t;
        } else {
            lat = e == 2 ? area.south : area.north;
            lon = area.west + (area.east - area.west) * t;
        }
    };
    const auto distance = [&](int e, double t) {
        double lat, lon;
        point(e, t, lat, lon);
        return between(from, unit(lat, lon));
    };
    Sampled best{10.0, 0, 0, 0};
    best.bound = std::max(area.north - area.south, area.east - area.west) / samples / 2 * degree;
    for (int e = 0; e < 4; ++e) {
        int at = 0;
        double least = 10.0;
        for (int i = 0; i <= samples; ++i) {
            const double d = distance(e, static_cast<double>(i) / samples);
            if (d < least) {
                least = d;
                at = i;
            }
        }
        double lo = std::max(at - 1, 0) / static_cast<double>(samples);
        double hi = std::min(at + 1, samples) / static_cast<double>(samples);
        const double golden = (std::sqrt(5.0) - 1) / 2;
        for (int step = 0; step < 80; ++step) {
            const double a = hi - golden * (hi - lo), b = lo + golden * (hi - lo);
            if (distance(e, a) < distance(e, b))
                hi = b;
            else
                lo = a;
        }
        double t = (lo + hi) / 2;
        if (distance(e, t) > least)
            t = static_cast<double>(at) / samples;
        const double d = distance(e, t);
        if (d < best.least) {
            best.least = d;
            point(e, t, best.latitude, best.longitude);
        }
    }
    return best;
}

// Positions that stand for every way a position can lie from an area:
// in it, on its edges and corners, near it on each side, a quarter and
// half a turn away, at both poles, on the meridian of 180 degrees, and
// anywhere.
std::vector<std::pair<double, double>> positions_around(const geo::Area &a, std::mt19937 &random)
{
    std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180), unit_(0, 1);
    const double w = a.east - a.west, h = a.north - a.south;
    const auto wrap = [](double x) { return x > 180 ? x - 360 : x < -180 ? x + 360 : x; };
    const auto clamp = [](double x) { return std::min(std::max(x, -90.0), 90.0); };
    std::vector<std::pair<double, double>> p = {
        {a.latitude, a.longitude},
        {a.south, a.west},
        {a.north, a.east},
        {a.south, a.east},
        {a.north, a.west},
        {a.latitude, a.west},
        {a.south, a.longitude},
        {90, a.longitude},
        {-90, a.longitude},
        {90, lon(random)},
        {-90, lon(random)},
        {a.latitude, 180},
        {a.latitude, -180},
        {lat(random), 180},
        {-a.latitude, wrap(a.longitude + 180)},
        {-a.latitude, wrap(a.longitude + 180 + w / 3)},
        {0, wrap(a.west - 90)},
        {0, wrap(a.east + 90)},
        {0, wrap(a.west - 90 - w / 7)},
        {a.latitude / 2, wrap(a.east + 90 + w / 7)},
        {0.5, wrap(a.west - 170)},
        {-0.5, wrap(a.east + 170)},
        {1, wrap(a.longitude + 180)},
    };
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            p.emplace_back(clamp(a.latitude + dy * 0.8 * h), wrap(a.longitude + dx * 0.9 * w));
    for (int i = 0; i < 6; ++i)
        p.emplace_back(lat(random), lon(random));
    for (int i = 0; i < 4; ++i)
        p.emplace_back(clamp(a.south + (unit_(random) * 5 - 2) * h),
                       wrap(a.west + (unit_(random) * 5 - 2) * w));
    return p;
}

TEST(NearestAngle, AgreesWithTheEdgesSampled)
{
    std::mt19937 random(3);
    const GeographicLib::Geodesic sphere(1.0, 0);
    for (int length : lengths) {
        const long n = geo::grid_cells_per_axis(length);
        std::uniform_int_distribution<long> any(0, n - 1);
        std::vector<long> columns = {0, n - 1, n / 2, any(random), any(random)};
        std::vector<long> rows = {0, n - 1, n / 2 - 1, any(random), any(random)};
        for (long column : columns)
            for (long row : rows) {
                const geo::Area area = geo::cell_area(length, column, row);
                for (const auto &[latitude, longitude] : positions_around(area, random)) {
                    SCOPED_TRACE(locator(length, column, row) + " from " +
                                 std::to_string(latitude) + " " + std::to_string(longitude));
                    const double nearest = geo::nearest_angle(latitude, longitude, area);
                    if (holds(area, latitude, longitude)) {
                        EXPECT_EQ(nearest, 0.0);
                        continue;
                    }
                    const Sampled s = sample_edges(latitude, longitude, area, 400);
                    // No point of the area is nearer than the nearest, and
                    // the samples come as near as their spacing allows.
                    EXPECT_LE(nearest, s.least + 1e-12);
                    EXPECT_LE(s.least, nearest + s.bound + 1e-12);
                    // The point found is no nearer than the nearest by
                    // GeographicLib's geodesic on the unit sphere either.
                    double arc;
                    sphere.Inverse(latitude, longitude, s.latitude, s.longitude, arc);
                    EXPECT_LE(nearest, arc + 1e-12);
                }
            }
    }
}

TEST(NearestAngle, OfACellAsOfItsArea)
{
    // A cell measured as its mirror image about the position's line of the
    // grid differs from its own area's angle by no more than a rounding;
    // from a position on no such line it is that angle.
    std::mt19937 random(13);
    long on_lines = 0;
    for (int length : lengths) {
        const long n = geo::grid_cells_per_axis(length);
        std::uniform_int_distribution<long> any(0, n - 1);
        for (int i = 0; i < 12; ++i) {
            const long column = i == 0 ? 0 : i == 1 ? n - 1 : any(random);
            const long row = i == 2 ? 0 : i == 3 ? n - 1 : any(random);
            const geo::Area cell = geo::cell_area(length, column, row);
            // Positions about the cell, and on the lines of cells nearby.
            std::vector<std::pair<double, double>> positions = positions_around(cell, random);
            for (long d : {-3L, -1L, 2L, 5L}) {
                const geo::Area near = geo::cell_area(length, (column + d + n) % n,
                                                      std::min(std::max(row + d, 0L), n - 1));
                positions.insert(positions.end(), {{near.latitude, near.longitude},
                                                   {near.south, near.west},
                                                   {near.north, cell.longitude},
                                                   {cell.latitude, near.east}});
            }
            for (const auto &[latitude, longitude] : positions) {
                SCOPED_TRACE(locator(length, column, row) + " from " +
                             std::to_string(latitude) + " " + std::to_string(longitude));
                const double of_area = geo::nearest_angle(latitude, longitude, cell);
                const double of_cell = geo::nearest_angle(latitude, longitude, length, column, row);
                EXPECT_NEAR(of_cell, of_area, 1e-15);
                if (of_cell != of_area)
                    ++on_lines;
            }
        }
        // From a position on no line, the area's own angle.
        for (int i = 0; i < 200; ++i) {
            const long column = any(random), row = any(random);
            const geo::Area cell = geo::cell_area(length, column, row);
            const double latitude =
                cell.south + 0.3 * (cell.north - cell.south) + (cell.south > 0 ? -7.77 : 7.77);
            const double longitude =
                cell.west + 0.3 * (cell.east - cell.west) + (cell.west > 0 ? -3.33 : 3.33);
            EXPECT_EQ(geo::nearest_angle(latitude, longitude, length, column, row),
                      geo::nearest_angle(latitude, longitude, cell));
        }
    }
    // Some positions on lines took a cell's image, and measured it
    // otherwise than its own edges would.
    EXPECT_GT(on_lines, 10);
}

TEST(NearestAngle, KnownDistances)
{
    // Areas by their locators, with the angle worked out by hand.
    const double c10 = std::cos(10 * degree);
    const struct {
        const char *area;
        double latitude, longitude;
        double angle;  // radians
    } cases[] = {
        // Across the meridian of 180: RJ is 160 E to 180, 0 to 10 N; on
        // the equator the 2 degrees of longitude, further north less.
        {"RJ", 0, -178, 2 * degree},
        {"AJ", 0, 178, 2 * degree},
        {"RJ", 5, -178, std::asin(std::cos(5 * degree) * std::sin(2 * degree))},
        {"RJ", 5, 180, 0},
        {"RJ", 5, -180, 0},
        {"AJ", 10, 180, 0},
        // Straight north and south, in the area's longitudes.
        {"JJ", 20, 10, 10 * degree},
        {"JJ", -30, 10, 30 * degree},
        {"JJ", -30, 20, 30 * degree},
        // A pole to the rows: JR reaches it, JQ is 10 degrees short.
        {"JR", 90, 10, 0},
        {"JQ", 90, -170, 10 * degree},
        {"JA", -90, 33, 0},
        {"JB", -90, 33, 10 * degree},
        // On the equator a quarter turn from JJ's west edge: the foot is
        // on the equator, a quarter turn off.
        {"JJ", 0, -90, 90 * degree},
        // From the equator at 180, JJ (0 to 20 E, 0 to 10 N) is nearest
        // at its north-east corner: cos = cos 10 cos 160.
        {"JJ", 0, 180, std::acos(c10 * std::cos(160 * degree))},
        // Half a turn from the area's middle both meridians are 170
        // degrees off; again a north corner.
        {"JJ", 0, -170, std::acos(c10 * std::cos(170 * degree))},
        // The foot within the edge: from 2 N, 30 E to JJ's east edge
        // (20 E), at sin = cos 2 sin 10; from 10 N the foot would lie north
        // of the edge, and the corner is nearest.
        {"JJ", 2, 30, std::asin(std::cos(2 * degree) * std::sin(10 * degree))},
        {"JJ", 10, 30, std::acos(std::sin(10 * degree) * std::sin(10 * degree) +
                                 c10 * c10 * std::cos(10 * degree))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.area) + " from " + std::to_string(c.latitude) + " " +
                     std::to_string(c.longitude));
        geo::Area area;
        ASSERT_TRUE(geo::decode_area(c.area, area));
        EXPECT_NEAR(geo::nearest_angle(c.latitude, c.longitude, area), c.angle, 1e-14);
    }
}

TEST(NearestAngle, BeyondAQuarterTurnTheCornerNearerAPoleWins)
{
    // From just north of the equator, an edge 170 degrees east between
    // 89 and 88 S: the meridian's distance rises from the north pole to
    // the south and falls again near it, so the south corner is nearer
    // than the north one, though the position lies north.
    const geo::Area area = {170.5, -88.5, 170, 171, -89, -88};
    const Sampled s = sample_edges(1, 0, area, 4000);
    const double nearest = geo::nearest_angle(1, 0, area);
    EXPECT_NEAR(nearest, s.least, 1e-12);
    EXPECT_EQ(s.latitude, -89);
}

// --- The walk ------------------------------------------------------------

std::vector<geo::NearbyCell> walk_all(double latitude, double longitude, int length,
                                      double max_angle)
{
    geo::Nearby walk;
    geo::start_nearby(walk, latitude, longitude, length, max_angle);
    std::vector<geo::NearbyCell> cells;
    geo::NearbyCell cell;
    while (geo::next_nearby(walk, cell))
        cells.push_back(cell);
    return cells;
}

// The walk's cells as they must come: every cell of the rows from
// `first_row` to `last_row` within reach, by angle and locator.
std::vector<geo::NearbyCell> brute_force(double latitude, double longitude, int length,
                                         double max_angle, long first_row, long last_row)
{
    const long n = geo::grid_cells_per_axis(length);
    std::vector<geo::NearbyCell> cells;
    for (long row = first_row; row <= last_row; ++row)
        for (long column = 0; column < n; ++column) {
            const double angle = geo::nearest_angle(latitude, longitude, length, column, row);
            if (angle <= max_angle)
                cells.push_back({column, row, angle});
        }
    std::sort(cells.begin(), cells.end(), [length](const auto &a, const auto &b) {
        if (a.angle != b.angle)
            return a.angle < b.angle;
        return geo::locator_order(length, a.column, a.row) <
               geo::locator_order(length, b.column, b.row);
    });
    return cells;
}

// The walk against the brute force, cell by cell: the same cells, once
// each, the same angles to the bit, in the same order; and the order
// checked by the angles and by the texts themselves.
void expect_same_walk(const std::vector<geo::NearbyCell> &walked,
                      const std::vector<geo::NearbyCell> &expected, int length)
{
    ASSERT_EQ(walked.size(), expected.size());
    for (size_t i = 0; i < walked.size(); ++i) {
        const geo::NearbyCell &w = walked[i], &e = expected[i];
        ASSERT_EQ(locator(length, w.column, w.row), locator(length, e.column, e.row)) << i;
        ASSERT_EQ(w.angle, e.angle) << i;
        if (i > 0) {
            const geo::NearbyCell &before = walked[i - 1];
            ASSERT_LE(before.angle, w.angle) << i;
            if (before.angle == w.angle) {
                ASSERT_LT(locator(length, before.column, before.row),
                          locator(length, w.column, w.row))
                    << i;
            }
        }
    }
}

struct Centre {
    const char *name;
    double latitude, longitude;
};

// Centres for the two coarse grids: their edges and corners are exact.
std::vector<Centre> coarse_centres()
{
    std::vector<Centre> centres = {
        {"north pole", 90, 0},
        {"north pole, another meridian", 90, 123.4},
        {"south pole", -90, -45},
        {"180 E", 12.3, 180},
        {"180 W", -45.6, -180},
        {"180 and a pole", 90, 180},
        {"an edge of squares", 0.5, 2},
        {"a corner of squares", 1, 2},
        {"a corner of fields", 10, 20},
        {"a corner on 180", 40, 180},
        {"a centre of squares", 0.5, 1},
        {"the middle of the grid", 0, 0},
    };
    static const std::vector<std::string> names = {"random 1", "random 2", "random 3",
                                                   "random 4"};
    std::mt19937 random(5);
    std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
    for (const std::string &name : names)
        centres.push_back({name.c_str(), lat(random), lon(random)});
    return centres;
}

TEST(Nearby, EveryCellOfTheCoarseGridsAgainstBruteForce)
{
    const double radii[] = {0, 1e-3, 0.05, 0.4, 1.5, 2.9, pi};
    for (int length : {2, 4}) {
        const long n = geo::grid_cells_per_axis(length);
        for (const Centre &c : coarse_centres())
            for (double radius : radii) {
                SCOPED_TRACE(std::string(c.name) + ", length " + std::to_string(length) +
                             ", radius " + std::to_string(radius));
                expect_same_walk(walk_all(c.latitude, c.longitude, length, radius),
                                 brute_force(c.latitude, c.longitude, length, radius, 0, n - 1),
                                 length);
            }
    }
}

TEST(Nearby, AHalfTurnAndMoreIsTheWholeGrid)
{
    for (double radius : {pi, 4.0, 1e9}) {
        const std::vector<geo::NearbyCell> cells = walk_all(51.5, -0.1, 4, radius);
        ASSERT_EQ(cells.size(), 32400u);
        std::vector<bool> seen(32400);
        for (const geo::NearbyCell &c : cells) {
            EXPECT_FALSE(seen[static_cast<size_t>(c.row * 180 + c.column)]);
            seen[static_cast<size_t>(c.row * 180 + c.column)] = true;
        }
    }
}

TEST(Nearby, RadiusZeroGivesTheCellsThatHoldThePoint)
{
    const geo::Area sub = geo::cell_area(6, 2158, 3396);  // IO91WM
    const geo::Area fine = geo::cell_area(10, 123456, 987654);
    const struct {
        const char *where;
        double latitude, longitude;
        int length;
        size_t count;
    } cases[] = {
        {"inside", 0.5, 1, 4, 1},
        {"on a meridian edge", 0.5, 2, 4, 2},
        {"on a parallel edge", 1, 1, 4, 2},
        {"on a corner", 1, 2, 4, 4},
        {"on 180", 0.5, 180, 4, 2},
        {"on -180", 0.5, -180, 4, 2},
        {"on a corner on 180", 1, -180, 4, 4},
        {"the equator on 180", 0, 180, 2, 4},
        {"north pole", 90, 10, 4, 180},
        {"south pole", -90, -180, 6, 4320},
        {"a subsquare's corner", sub.south, sub.west, 6, 4},
        {"a subsquare's edge", sub.latitude, sub.east, 6, 2},
        {"an extended subsquare's corner", fine.north, fine.east, 10, 4},
        {"inside an extended subsquare", fine.latitude, fine.longitude, 10, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        const std::vector<geo::NearbyCell> cells = walk_all(c.latitude, c.longitude, c.length, 0);
        EXPECT_EQ(cells.size(), c.count);
        for (size_t i = 0; i < cells.size(); ++i) {
            const geo::NearbyCell &cell = cells[i];
            EXPECT_EQ(cell.angle, 0.0);
            EXPECT_TRUE(holds(geo::cell_area(c.length, cell.column, cell.row), c.latitude,
                              c.longitude))
                << locator(c.length, cell.column, cell.row);
            if (i > 0) {
                EXPECT_LT(locator(c.length, cells[i - 1].column, cells[i - 1].row),
                          locator(c.length, cell.column, cell.row));
            }
        }
    }
}

TEST(Nearby, FineGridsAgainstBruteForceNearby)
{
    // All cells of the rows within reach in latitude, and one row more on
    // either side, whose cells must lie beyond reach.
    const struct {
        const char *name;
        double latitude, longitude;
        int length;
        double radius;
    } cases[] = {
        {"London", 51.52, -0.13, 6, 3e-3},
        {"north pole", 90, 0, 6, 3e-3},
        {"near the south pole", -89.99, 77, 6, 3e-3},
        {"180", -12.34, 180, 6, 3e-3},
        {"a subsquare's corner on the equator", 0, 0, 6, 2e-3},
        {"a subsquare's centre", 1.0 / 48, 1.0 / 24, 6, 2e-3},
        {"radius 0 at a subsquare's corner", 0, 0, 6, 0},
        {"somewhere", -33.9, 151.2, 6, 1e-4},
        {"London, extended squares", 51.52, -0.13, 8, 3e-4},
        {"south pole, extended squares", -90, 100, 8, 2e-4},
        {"180, extended squares", 64.1, -180, 8, 2e-4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const long n = geo::grid_cells_per_axis(c.length);
        const double row_height = 180.0 / static_cast<double>(n);
        const long own_row = std::min(static_cast<long>((c.latitude + 90) / row_height), n - 1);
        const long spread = static_cast<long>(c.radius / degree / row_height) + 2;
        const long first = std::max(own_row - spread, 0L), last = std::min(own_row + spread, n - 1);
        // The brute force's rows hold every cell within reach: the rows
        // beyond them lie further off in latitude alone.
        if (first > 0) {
            ASSERT_GT((c.latitude - geo::cell_area(c.length, 0, first - 1).north) * degree,
                      c.radius);
        }
        if (last < n - 1) {
            ASSERT_GT((geo::cell_area(c.length, 0, last + 1).south - c.latitude) * degree,
                      c.radius);
        }
        const std::vector<geo::NearbyCell> expected =
            brute_force(c.latitude, c.longitude, c.length, c.radius, first, last);
        ASSERT_FALSE(expected.empty());
        expect_same_walk(walk_all(c.latitude, c.longitude, c.length, c.radius), expected,
                         c.length);
    }
}

TEST(Nearby, MirrorImagesAtOneAngleInLocatorOrder)
{
    // Places on a meridian and a parallel of the grid's edges or centres,
    // each given as the line's count of half cells from the grid's start
    // (-1 for none); the cells mirror each other about them: across the
    // meridian in every row, along it in the place's own column, and about
    // the equator in every column. Mirror images are equally far, and must
    // come at the very same angle, in the order of their locators, though
    // the doubles of their edges are no images of each other.
    struct Place {
        const char *name;
        int length;
        long column_line, row_line;  // or -1, and then the position
        double latitude, longitude;
        double cells;  // the reach, in cells
    };
    const long n6 = geo::grid_cells_per_axis(6), n10 = geo::grid_cells_per_axis(10);
    const Place places[] = {
        {"JO40HC's centre", 6, 2 * 2263 + 1, 2 * 3362 + 1, 0, 0, 40},
        {"the equator on 180", 6, 2 * n6, n6, 0, 0, 12},
        {"the equator on -180", 6, 0, n6, 0, 0, 12},
        {"a corner of subsquares", 6, 2 * 1000, 2 * 2000, 0, 0, 10},
        {"a west edge's middle", 6, 2 * 3000, 2 * 100 + 1, 0, 0, 10},
        {"the centre of the top row", 6, 2 * 5 + 1, 2 * n6 - 1, 0, 0, 10},
        {"the equator, on no meridian", 6, -1, n6, 0, 8.6251, 10},
        {"a meridian, on no parallel", 6, 2 * 17 + 1, -1, 51.51, 0, 10},
        {"a field's centre", 2, 2 * 9 + 1, 2 * 14 + 1, 0, 0, 3},
        {"a square's corner", 4, 2 * 90, 2 * 141, 0, 0, 14},
        {"an extended square's centre", 8, 2 * 21580 + 1, 2 * 33965 + 1, 0, 0, 14},
        {"an extended subsquare's centre", 10, 2 * 517900 + 1, 2 * 815140 + 1, 0, 0, 14},
        {"an extended subsquare's corner on 180", 10, 2 * n10, 2 * 1000, 0, 0, 14},
    };
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        const int length = place.length;
        const long n = geo::grid_cells_per_axis(length);
        // The line's degrees, as the grid's edges and centres have them.
        const auto line = [n](long twice, long span) {
            return static_cast<double>(span / 2 * (twice - n)) / static_cast<double>(n);
        };
        const double latitude = place.row_line >= 0 ? line(place.row_line, 180) : place.latitude;
        const double longitude =
            place.column_line >= 0 ? line(place.column_line, 360) : place.longitude;
        const double reach = place.cells * 180.0 / static_cast<double>(n) * degree;
        const std::vector<geo::NearbyCell> walked = walk_all(latitude, longitude, length, reach);
        // Against the brute force over the rows within reach where their
        // cells are few enough; else the order alone.
        if (n <= 4320) {
            const long spread = static_cast<long>(place.cells) + 2;
            const long own_row = std::min(static_cast<long>((latitude + 90) / 180 * n), n - 1);
            expect_same_walk(walked,
                             brute_force(latitude, longitude, length, reach,
                                         std::max(own_row - spread, 0L),
                                         std::min(own_row + spread, n - 1)),
                             length);
        } else {
            for (size_t i = 1; i < walked.size(); ++i) {
                const geo::NearbyCell &a = walked[i - 1], &b = walked[i];
                ASSERT_TRUE(a.angle < b.angle ||
                            (a.angle == b.angle && locator(length, a.column, a.row) <
                                                       locator(length, b.column, b.row)))
                    << i;
                ASSERT_EQ(b.angle, geo::nearest_angle(latitude, longitude, length, b.column,
                                                      b.row));
            }
        }
        std::map<std::pair<long, long>, double> angle;
        for (const geo::NearbyCell &c : walked)
            angle[{c.column, c.row}] = c.angle;
        // A cell's image, where the walk reached one of them, has the very
        // same angle.
        long images = 0;
        const auto expect_image = [&](const geo::NearbyCell &c, long column, long row) {
            const auto found = angle.find({column, row});
            if (found == angle.end()) {
                ADD_FAILURE() << locator(length, c.column, c.row) << " without its image "
                              << locator(length, column, row);
                return;
            }
            EXPECT_EQ(found->second, c.angle)
                << locator(length, c.column, c.row) << " and " << locator(length, column, row);
            ++images;
        };
        for (const geo::NearbyCell &c : walked) {
            if (place.column_line >= 0)
                expect_image(c, ((place.column_line - 1 - c.column) % n + n) % n, c.row);
            const geo::Area area = geo::cell_area(length, c.column, c.row);
            const bool own_column = (area.west <= longitude && longitude <= area.east) ||
                                    (std::fabs(longitude) == 180.0 &&
                                     (area.west == -180.0 || area.east == 180.0));
            const long row_image = place.row_line - 1 - c.row;
            if (own_column && place.row_line >= 0 && row_image >= 0 && row_image < n)
                expect_image(c, c.column, row_image);
            if (latitude == 0)
                expect_image(c, c.column, n - 1 - c.row);
        }
        EXPECT_GT(images, 20);
    }
}

TEST(Nearby, AcrossTheAntimeridianAsTheGridTurnedHalfRound)
{
    // The grid turned half a turn round the pole is the grid again, each
    // column n / 2 on: from a place on a meridian of the grid near 180
    // degrees every cell has the very angle its turned cell has from the
    // turned place near 0, where the edges' doubles keep every digit; and
    // cells of one angle come in the order of their locators, the brute
    // force's, on 180's side too (RJ90XC, due north of 0 N 180, after
    // AI09BX, due west, the two 5 minutes of arc off).
    struct Place {
        const char *name;
        int length;
        long column_line, row_line;  // in half cells from the grid's start
        double cells;                // the reach, in cells
    };
    const long n2 = geo::grid_cells_per_axis(2), n4 = geo::grid_cells_per_axis(4),
               n6 = geo::grid_cells_per_axis(6), n8 = geo::grid_cells_per_axis(8);
    const Place places[] = {
        {"the equator on 180", 6, 2 * n6, n6, 8},
        {"the equator on -180", 6, 0, n6, 8},
        {"a subsquare's centre west of 180", 6, 2 * n6 - 3, 2 * 2000 + 1, 6},
        {"a subsquare's corner east of -180", 6, 4, 2 * 3000, 6},
        {"a square's edge on 180, off the equator", 4, 2 * n4, 2 * 40 + 1, 5},
        {"a field's corner on 180", 2, 2 * n2, 2 * 12, 2},
        {"an extended square's centre on 180's side", 8, 2 * n8 - 41, 2 * 20000 + 1, 6},
    };
    const auto axis = [](long twice, long n, long span) {
        return static_cast<double>(span / 2 * (twice - n)) / static_cast<double>(n);
    };
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        const long n = geo::grid_cells_per_axis(place.length);
        const double latitude = axis(place.row_line, n, 180);
        const double longitude = axis(place.column_line, n, 360);
        const long turned_line = place.column_line >= n ? place.column_line - n : place.column_line + n;
        const double turned = axis(turned_line, n, 360);
        ASSERT_GE(std::fabs(longitude), 90.0);
        ASSERT_LT(std::fabs(turned), 90.0);
        const double reach = place.cells * 180.0 / static_cast<double>(n) * degree;
        const std::vector<geo::NearbyCell> walked =
            walk_all(latitude, longitude, place.length, reach);
        const std::vector<geo::NearbyCell> there = walk_all(latitude, turned, place.length, reach);
        EXPECT_EQ(walked.size(), there.size());
        std::map<std::pair<long, long>, double> angle;
        for (const geo::NearbyCell &c : there)
            angle[{c.column, c.row}] = c.angle;
        for (const geo::NearbyCell &c : walked) {
            const auto found = angle.find({(c.column + n / 2) % n, c.row});
            if (found == angle.end()) {
                ADD_FAILURE() << locator(place.length, c.column, c.row) << " alone";
                continue;
            }
            EXPECT_EQ(c.angle, found->second) << locator(place.length, c.column, c.row);
        }
        const long spread = static_cast<long>(place.cells) + 2;
        const long own_row = std::min(place.row_line / 2, n - 1);
        expect_same_walk(walked,
                         brute_force(latitude, longitude, place.length, reach,
                                     std::max(own_row - spread, 0L),
                                     std::min(own_row + spread, n - 1)),
                         place.length);
    }
    // The case named above, by the locators' texts.
    std::vector<std::string> order;
    for (const geo::NearbyCell &c : walk_all(0, 180, 6, 5.0 / 60 * degree * (1 + 1e-9)))
        order.push_back(locator(6, c.column, c.row));
    const auto at = [&order](const char *text) {
        return std::find(order.begin(), order.end(), text) - order.begin();
    };
    ASSERT_EQ(order.size(), 16u);
    EXPECT_LT(at("AI09BX"), at("RJ90XC"));
}

TEST(Nearby, InvalidLengthsAndRadiiGiveNothing)
{
    for (int length : {0, 3, 12})
        EXPECT_TRUE(walk_all(10, 10, length, 1).empty()) << length;
    EXPECT_TRUE(walk_all(10, 10, 4, -1e-9).empty());
    EXPECT_TRUE(walk_all(10, 10, 4, std::nan("")).empty());
    geo::Nearby idle;
    geo::NearbyCell cell;
    EXPECT_FALSE(geo::next_nearby(idle, cell));
}

TEST(Nearby, StartingAgainForgetsTheWalkBefore)
{
    // One walk left half done and started again elsewhere gives what a
    // new walk gives.
    geo::Nearby walk;
    geo::start_nearby(walk, -30, 100, 4, 1.0);
    geo::NearbyCell cell;
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(geo::next_nearby(walk, cell));
    geo::start_nearby(walk, 60, -170, 4, 0.3);
    std::vector<geo::NearbyCell> again;
    while (geo::next_nearby(walk, cell))
        again.push_back(cell);
    expect_same_walk(again, walk_all(60, -170, 4, 0.3), 4);
}

TEST(Nearby, StateStaysWithTheRowsNotTheCells)
{
    // A cap of about a third of a radian at six characters: some 300,000
    // cells, while the state holds the few hundred rows and a few
    // hundred columns.
    geo::Nearby walk;
    geo::start_nearby(walk, 47.3, 8.5, 6, 0.33);
    const auto bytes = [&walk] {
        return walk.bands.capacity() * sizeof(geo::Nearby::Band) +
               walk.streams.capacity() * sizeof(geo::Nearby::Stream) +
               walk.heap.capacity() * sizeof(geo::Nearby::Head) +
               (walk.eastward.capacity() + walk.westward.capacity()) *
                   sizeof(geo::Nearby::Meridian) +
               walk.waiting.capacity() * sizeof(geo::Nearby::Waiting);
    };
    size_t cells = 0, most = bytes();
    geo::NearbyCell cell;
    while (geo::next_nearby(walk, cell)) {
        ++cells;
        most = std::max(most, bytes());
    }
    EXPECT_GT(cells, 200000u);
    EXPECT_LT(most, 512u * 1024);
    EXPECT_LT(most * 10, cells * sizeof(geo::NearbyCell));
}

}  // namespace
