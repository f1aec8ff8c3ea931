#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geo/geo.hpp"

namespace {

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
        ASSERT_TRUE(geo::cell_of(c.text, length, column, row));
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
        EXPECT_FALSE(geo::cell_of(text, length, column, row));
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
            ASSERT_EQ(geo::decode_area(text.c_str(), decoded), 0) << text;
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
            ASSERT_TRUE(geo::cell_of(text.c_str(), back_length, back_column, back_row));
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

}  // namespace
