// Options and the data formats, run in-process through run_command. JSON
// is read back by a real parser.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/answer/answer.hpp"
#include "cli/answer/earth.hpp"
#include "cli/format/format.hpp"
#include "cli/run/options.hpp"
#include "cli/run/run.hpp"
#include "cli/streams.hpp"
#include "geo/geo.hpp"
#include "tests/expected.hpp"
#include "text/upper.hpp"

namespace {

using zarv::Charset;
using nlohmann::json;

// Tests that loop over these run the same words once for each character set, because the table's
// frame and degree sign are other bytes in each: the vertical rule is the single byte BA in code
// page 437 and the three bytes E2 95 91 in UTF-8.
constexpr Charset both[] = {Charset::cp437, Charset::utf8};

// What one call of run_command leaves behind: the text of both output streams and the exit status.
// The tests tell apart 0, 1 for a locator that is wrong or, in the table, given twice, and 2 for a
// command line refused.
struct Outcome {
    std::string out, err;
    int status;
};

// 2026-09-06 12:00 UTC, a Sunday.
constexpr std::time_t sunday = 1788696000;

// Runs one command line in-process and hands back all it wrote. The clock is fixed at `sunday`, so
// two runs compared with each other carry the same date. `ownzarv` stands for the home locator's
// variable: a null pointer for one that is not set, an empty string for one set to nothing.
Outcome run(const std::vector<std::string> &words, Charset charset = Charset::utf8,
        const char *ownzarv = "io91wm")
{
    // The pointers go into the strings of `words`, which outlive the call, so nothing is copied.
    // The program's name comes first, as in main.
    std::vector<const char *> argv{"zarv"};
    for (const std::string &w : words)
        argv.push_back(w.c_str());
    // The array ends in a null pointer, as main's does. That entry is left out of the count passed
    // below, which is the words and the program's name.
    argv.push_back(nullptr);
    Outcome r;
    r.status = zarv::run_command(static_cast<int>(words.size()) + 1, argv.data(),
                                 ownzarv, charset, sunday, r.out, r.err);
    return r;
}

// Reads back a JSON answer after checking its outer form: nothing on standard error, and a first
// line feed that is also the last byte, so the answer is exactly one line. A run that was refused,
// and so has an empty standard output, can't be read with this.
json parse(const Outcome &r)
{
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
    return json::parse(r.out);  // throws, and fails the test, on bad JSON
}

// Each case runs the same request with and without an option that has no bearing on it, and wants
// the same bytes and the same status. Errors take part too: the classic form writes them to
// standard output with status 1, so they are compared like any table.
TEST(Options, LeaveTheClassicOutputAloneWhereTheyDoNotApply)
{
    // `with` holds the words including the option, `without` the plain request whose answer must
    // come out. Where `without` has an option too, as with --format=json, the other one is under
    // examination.
    struct Case {
        std::vector<std::string> with, without;
    };
    // The list also fixes how words are read: an option's value may follow "=" or be the next
    // word, options may stand between locators, the later of two --format options counts, and "--"
    // ends the options. In the case of -0.125 both sides are alike, so what it really checks is
    // that standard error stays empty: the word is a bad locator, not an unknown option.
    const Case cases[] = {
        {{"--format=table", "IO91WM", "JO40HC"}, {"IO91WM", "JO40HC"}},
        {{"--format", "table", "IO91WM", "JO40HC"}, {"IO91WM", "JO40HC"}},
        {{"IO91WM", "--format=table", "JO40HC"}, {"IO91WM", "JO40HC"}},
        {{"--format=json", "--format=table", "jj00aa"}, {"jj00aa"}},
        {{"--units=km", "IO91WM", "JO40HC"}, {"IO91WM", "JO40HC"}},
        {{"--long-path", "jj00aa"}, {"jj00aa"}},
        {{"--units=mi", "--long-path", "SA00AA"}, {"SA00AA"}},
        {{"--long-path", "jo40hc", "JO40HC"}, {"jo40hc", "JO40HC"}},
        {{"--long-path", "JO40HC1", "JO40HC"}, {"JO40HC1", "JO40HC"}},
        {{"--", "jj00aa"}, {"jj00aa"}},
        {{"--units=km", "--", "-", "jo40hc"}, {"-", "jo40hc"}},
        {{"--units=nmi"}, {}},
        {{"--long-path", "a", "b", "c"}, {"a", "b", "c"}},
        {{"-0.125"}, {"-0.125"}},
        // The earth shapes distances only: not the default's, not the
        // centres, not a position's locator, not an error.
        {{"--earth=sphere", "IO91WM", "JO40HC"}, {"IO91WM", "JO40HC"}},
        {{"--earth", "6371", "jj00aa"}, {"jj00aa"}},
        {{"--earth=6371.291", "SA00AA", "JO40HC"}, {"SA00AA", "JO40HC"}},
        {{"--earth=6365", "--locate", "51.52", "-0.125"}, {"--locate", "51.52", "-0.125"}},
        {{"--earth=6371", "--format=json", "jj00aa"}, {"--format=json", "jj00aa"}},
    };
    for (Charset charset : both)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.with) + " " + charset_name(charset));
            const Outcome with = run(c.with, charset), without = run(c.without, charset);
            EXPECT_EQ(with.out, without.out);
            // A refused option would write its message here, so this also tells an option that was
            // accepted from one that was rejected.
            EXPECT_EQ(with.err, "");
            EXPECT_EQ(with.status, without.status);
        }

    // After "--" every word is a locator, "--" too.
    const Outcome word = run({"--", "--long-path"});
    // The classic error shows the word in upper case, so the option's name comes back as
    // --LONG-PATH. The data formats echo a word as it was typed instead.
    EXPECT_EQ(word.out, "\n\aError in locator >--LONG-PATH<.\n");
    EXPECT_EQ(word.status, 1);
    // The first "--" ends the options and the second is then station A, so it is the word in error
    // although JO40HC after it is good.
    const Outcome dashes = run({"--", "--", "JO40HC"});
    EXPECT_EQ(dashes.out, "\n\aError in locator >--<.\n");
}

// The wanted table is made from the stored classic one by swapping its distance line and putting
// the extra lines in front of the bottom rule. Comparing the whole text then shows that no other
// line moved or changed.
TEST(Options, LongPathAndUnitsInTheTable)
{
    const std::string classic = expected("table-io91wm-jo40hc", Charset::utf8);
    // The bottom rule's left corner. Its last occurrence is the start of the table's last line,
    // which is where the long path's lines go in.
    const std::string bottom = "╚";
    struct Case {
        std::vector<std::string> words;
        std::string distance_line;  // in place of the classic one
        std::string extra;          // lines before the bottom rule
    };
    // With the default sphere the long path is 40009 - 633.866 = 39375.134 km, shown as 39375.1,
    // and its courses are the short ones turned by 180 degrees: 100°57' becomes 280°57', 287°44'
    // becomes 107°44'. In other units 633.866 / 1.609344 gives 393.9 mi and 633.866 / 1.852 gives
    // 342.3 nmi. Columns stay in line because the unit's padding shrinks as its name grows.
    const Case cases[] = {
        {{"--long-path", "IO91WM", "JO40HC"},
         "║ Distance    :     633.9 km                 ║\n",
         "║ LP bearing  :  280°57' 3\"     107°44'19\"   ║\n"
         "║ LP distance :   39375.1 km                 ║\n"},
        {{"--units=mi", "IO91WM", "JO40HC"},
         "║ Distance    :     393.9 mi                 ║\n", ""},
        {{"--units", "nmi", "--long-path", "IO91WM", "JO40HC"},
         "║ Distance    :     342.3 nmi                ║\n",
         "║ LP bearing  :  280°57' 3\"     107°44'19\"   ║\n"
         "║ LP distance :   21260.9 nmi                ║\n"},
        // 633.866 km on a sphere of 6367.630 km, 634.201 on one of 6371,
        // whose long path is 2 pi 6371 less that: 39395.97 km.
        {{"--earth=6371", "--long-path", "IO91WM", "JO40HC"},
         "║ Distance    :     634.2 km                 ║\n",
         "║ LP bearing  :  280°57' 3\"     107°44'19\"   ║\n"
         "║ LP distance :   39396.0 km                 ║\n"},
        // The widest numbers the table gets: 100000 km, in km.
        {{"--earth=100000", "--long-path", "IO91WM", "JO40HC"},
         "║ Distance    :    9954.5 km                 ║\n",
         "║ LP bearing  :  280°57' 3\"     107°44'19\"   ║\n"
         "║ LP distance :  618364.0 km                 ║\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        std::string want = classic;
        const std::string km_line = "║ Distance    :     633.9 km                 ║\n";
        // The classic line has to be found in the stored table for this to work, so a change to
        // that expected file's distance line must be made in `km_line` as well.
        want.replace(want.find(km_line), km_line.size(), c.distance_line);
        want.insert(want.rfind(bottom), c.extra);
        // The table is dated in local time, so east of the date's edge this noon is already
        // Monday. The first rule and blank are four bytes in UTF-8, three for the glyph and one
        // for the blank, and the ten characters after them are the date, which is overwritten with
        // the one in the stored table.
        Outcome r = run(c.words);
        // The local date of that noon, whatever the time zone.
        r.out.replace(r.out.find("\xE2\x95\x91 ") + 4, 10, "Sun Sep 06");
        EXPECT_EQ(r.out, want);
        EXPECT_EQ(r.status, 0);
    }
    // The same lines in code page 437, every one 46 columns.
    const Outcome cp = run({"--long-path", "--units=nmi", "IO91WM", "JO40HC"}, Charset::cp437);
    size_t lines = 0;
    // Starting at 1 steps over the blank line the table opens with. In code page 437 a byte is a
    // column, so the distance between line feeds is the line's width.
    for (size_t at = 1, end; (end = cp.out.find('\n', at)) != std::string::npos; at = end + 1, ++lines)
        EXPECT_EQ(end - at, 46u) << lines;
    // Nine lines of the classic table and two for the long path.
    EXPECT_EQ(lines, 11u);
    EXPECT_NE(cp.out.find("\xBA LP distance :   21260.9 nmi                \xBA\n"),
              std::string::npos);
}

// A sphere of another radius: every distance scales with it, the long
// path is the rest of its circumference, and no course changes.
TEST(Options, EarthOfAnyRadiusScalesDistancesOnly)
{
    // The default sphere is defined by its circumference of 40009 km, which makes the radius 40009
    // / (2 pi), about 6367.630 km. The scaling below is measured against it.
    const double pi = 3.141592653589793, default_radius = 40009 / (2 * pi);
    // The pairs mix close and distant stations, both letter cases and locators of unequal length,
    // so the scaling is tried on very small and very large angles.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"IO91WM", "JO40HC"}, {"JJ00AA", "JJ00AB"}, {"AA00AA", "RR99XX"},
        {"JP00AA", "NO59AX"}, {"FN31pr", "QF22le"}, {"JO40", "JO40HC12AB"},
        // The two centres nearest the pole of the smallest squares: the
        // shortest distance two locators have.
        {"AR00AX00AX", "AR00AX00BX"},
    };
    // Both ends of the range the option takes are here, 0.000001 and 100000, and "1." checks that
    // a bare decimal point is read as 1.
    for (const char *radius : {"6371", "6371.291", "6365", "0.5", "100000", "1.", "0.000001"}) {
        for (const auto &p : pairs) {
            for (const char *unit : {"km", "mi"}) {
                SCOPED_TRACE(std::string(radius) + " " + p.first + " " + p.second + " " + unit);
                // The answer on the default sphere, in the same unit. It is the yardstick for the
                // other radius, so no distance has to be written into the test.
                const json base = parse(run({"--format=json", std::string("--units=") + unit,
                                             p.first, p.second}));
                const json other = parse(run({"--format=json", std::string("--earth=") + radius,
                                              std::string("--units=") + unit, p.first,
                                              p.second}));
                const double r = std::stod(radius);
                const std::string d = std::string("distance_") + unit;
                const std::string lp = std::string("long_path_distance_") + unit;
                // On a sphere the distance is an angle times the radius, so it grows in
                // proportion: 633.866 km times 6371 / 6367.630 is 634.201 km.
                const double scaled = base[d].get<double>() * r / default_radius;
                // The tolerance is a share of the distance, not a fixed length, so it is as strict
                // at a radius of a millimetre as at 100000 km.
                EXPECT_NEAR(other[d].get<double>(), scaled, scaled * 1e-13);
                // The circumference in the unit asked for. The long path must be this less the
                // short one, and its tolerance is a share of the circumference because that is the
                // larger number in the subtraction.
                const double round = 2 * pi * r / (std::string(unit) == "mi" ? 1.609344 : 1);
                EXPECT_NEAR(other[lp].get<double>(), round - other[d].get<double>(),
                            round * 1e-13);
                // Courses and positions are compared as equal values with no tolerance, since the
                // radius must not enter their arithmetic at all.
                for (const char *k : {"bearing_ab", "bearing_ba", "long_path_bearing_ab",
                                      "long_path_bearing_ba", "a", "b"})
                    EXPECT_EQ(other[k], base[k]) << k;
            }
        }
    }
}

// The developers' figures set zarv beside GeodSolve on zarv's own sphere:
// each radius they give GeodSolve, its digits followed by an ellipsis, is
// that sphere's cut short there.
TEST(Options, TheBenchmarksGeodSolveSphereIsZarvs)
{
    // Read as binary so that the bytes of the ellipsis and the line feeds arrive unchanged. The
    // document's path is a macro that must be defined when this is compiled.
    std::ifstream in(ZARV_DEVELOPERS_DOC, std::ios::binary);
    ASSERT_TRUE(in);
    const std::string doc(std::istreambuf_iterator<char>(in), {});
    const double radius = zarv::sphere_radius_km(zarv::Earth{});
    const std::string call = "GeodSolve -i -e";
    int found = 0;
    for (size_t at = doc.find(call); at != std::string::npos; at = doc.find(call, at + 1)) {
        size_t begin = at + call.size();
        // The document may wrap its line between the option and the figure, so a line feed is
        // skipped like a blank.
        while (begin < doc.size() && (doc[begin] == ' ' || doc[begin] == '\n'))
            ++begin;
        const size_t end = doc.find_first_not_of("0123456789.", begin);
        const std::string figure = doc.substr(begin, end - begin);
        SCOPED_TRACE(figure);
        // The three bytes of the ellipsis must follow the digits. They are what marks the figure
        // as cut short, and the bounds below depend on that.
        ASSERT_EQ(doc.compare(end, 3, "\xE2\x80\xA6"), 0);
        const size_t point = figure.find('.');
        ASSERT_NE(point, std::string::npos);
        // One unit in the last place the figure shows: 12.34 has two digits after the point, which
        // gives 0.01.
        const double last_digit = std::pow(10.0, -static_cast<double>(figure.size() - point - 1));
        const double value = std::stod(figure);
        // A figure cut short, not rounded, is at most the true radius and less than one unit of
        // its last place below it. So 12.34 would stand for any radius from 12.34 up to, but not
        // including, 12.35.
        EXPECT_LE(value, radius);
        EXPECT_LT(radius, value + last_digit);
        ++found;
    }
    // Without this the test would pass on a document in which the command is no longer found,
    // having compared nothing.
    EXPECT_GE(found, 2);
}

// The ellipsoid: GeographicLib's geodesic for the short path (GeodSolve -i
// gives 636087.0828041043 m, 100.914026186232604 and, reversed at B,
// 287.701793017389662 degrees for these centres), and a long path that
// walks round to B.
TEST(Options, Wgs84GivesTheGeodesicsBothWays)
{
    const json j = parse(run({"--format=json", "--earth=wgs84", "IO91WM", "JO40HC"}));
    // The distance is in kilometres, so 1e-9 is a micrometre. The reference values are
    // GeodSolve's, given above in metres and degrees.
    EXPECT_NEAR(j["distance_km"].get<double>(), 636.0870828041043, 1e-9);
    EXPECT_NEAR(j["bearing_ab"].get<double>(), 100.914026186232604, 1e-9);
    EXPECT_NEAR(j["bearing_ba"].get<double>(), 287.701793017389662, 1e-9);
    // The long path is checked by walking it: Direct starts at A's centre, follows the long course
    // for the long distance, in metres, and says where it ends. Inverse then measures how far that
    // is from B's centre.
    double lat, lon, azi;
    GeographicLib::Geodesic::WGS84().Direct(
        j["a"]["latitude"].get<double>(), j["a"]["longitude"].get<double>(),
        j["long_path_bearing_ab"].get<double>(), j["long_path_distance_km"].get<double>() * 1000,
        lat, lon, azi);
    double miss;
    GeographicLib::Geodesic::WGS84().Inverse(lat, lon, j["b"]["latitude"].get<double>(),
                                             j["b"]["longitude"].get<double>(), miss);
    // The end of the walk must lie within a millimetre of B.
    EXPECT_LT(miss, 1e-3);
    // Direct gives the heading on arrival at B, still going away from A. The course from B back
    // along the same path is the opposite one, hence the half turn, and fmod keeps the sum below
    // 360.
    EXPECT_NEAR(std::fmod(azi + 180, 360), j["long_path_bearing_ba"].get<double>(), 1e-9);
    // Positions do not change; miles are the same path.
    const json sphere = parse(run({"--format=json", "IO91WM", "JO40HC"}));
    // The earth's shape has no part in decoding a locator, so both stations' objects must be equal
    // to the sphere's, bounds included.
    EXPECT_EQ(j["a"], sphere["a"]);
    EXPECT_EQ(j["b"], sphere["b"]);
    const json mi = parse(run({"--format=json", "--earth=wgs84", "--units=mi", "IO91WM", "JO40HC"}));
    EXPECT_DOUBLE_EQ(mi["long_path_distance_mi"].get<double>() * 1.609344,
                     j["long_path_distance_km"].get<double>());

    // One locator twice: no course, and no long path at all.
    const json same = parse(run({"--format=json", "--earth=wgs84", "JO40HC", "jo40hc"}));
    // The sphere answers equal locators with a long path of its full circumference, 40009 km. The
    // ellipsoid has no single circumference to give, so its long path is null along with the
    // courses.
    EXPECT_EQ(same["distance_km"], 0.0);
    for (const char *k : {"bearing_ab", "bearing_ba", "long_path_distance_km",
                          "long_path_bearing_ab", "long_path_bearing_ba"})
        EXPECT_TRUE(same[k].is_null()) << k;
    const Outcome csv = run({"--format=csv", "--earth=wgs84", "JO40HC", "JO40HC"});
    // The end of the row is the distance 0 followed by six empty fields: two courses, the long
    // path's distance and its two courses, and the error.
    EXPECT_NE(csv.out.find(",0,,,,,,\n"), std::string::npos) << csv.out;
    // Exact antipodes: the long path is as long as the short one, and has
    // no one course.
    const json opposite = parse(run({"--format=json", "--earth=wgs84", "JJ00AA", "AI09AX"}));
    // From exact antipodes the long path has nothing left to be longer by, so both distances must
    // be the very same number.
    EXPECT_EQ(opposite["long_path_distance_km"], opposite["distance_km"]);
    for (const char *k : {"bearing_ab", "bearing_ba", "long_path_bearing_ab",
                          "long_path_bearing_ba"})
        EXPECT_TRUE(opposite[k].is_null()) << k;
    // The table has no null, so it puts question marks where the long path's course would be and
    // still gives the distance.
    const Outcome table = run({"--earth=wgs84", "--long-path", "JJ00AA", "AI09AX"});
    EXPECT_NE(table.out.find("║ LP bearing  :    ?° ?' ?\"       ?° ?' ?\"   ║\n"
                             "║ LP distance :   20003.9 km                 ║\n"),
              std::string::npos)
        << table.out;
    // The table's distance is the geodesic's 636.087 km, not the 633.9 km of the default sphere,
    // so the option reaches the table and not just the data formats.
    const Outcome near = run({"--earth=wgs84", "--long-path", "IO91WM", "JO40HC"});
    EXPECT_NE(near.out.find("║ Distance    :     636.1 km                 ║\n"),
              std::string::npos)
        << near.out;
}

// The bounds are held to the radius as written: a decimal a hair beyond
// either is refused, though the double nearest it is the bound itself,
// and so is one too small for a double, or whose double is subnormal.
TEST(Options, EarthTakesSphereOrAPlainRadius)
{
    const std::string tiny = "0." + std::string(320, '0') + "1";  // below any double
    const std::string subnormal = "0." + std::string(309, '0') + "1";  // 1e-310
    const std::vector<std::string> goods = {
        "sphere", "wgs84", "Sphere", "SPHERE", "WGS84", "6371", "6371.291", "6371.", ".5", "100000", "0.001", "0100000",
        "100000.000000000000000000000", "0.000001", ".000001", "0.00000100",
        "0.0000010000000000000000000001", "99999.99999999999999999999"};
    for (const std::string &good : goods) {
        const Outcome r = run({"--earth=" + good, "IO91WM", "JO40HC"});
        EXPECT_EQ(r.status, 0) << good;
        EXPECT_EQ(r.err, "") << good;
    }
    const std::vector<std::string> bads = {
        "", "0", "0.0", "-6371", "+6371", "1e3", "6371km", " 6371", "6371 ", "inf", "nan", ".",
        "100000.0001", "spheres", "wgs-84", "WGS 84", "0x10", "6,371", "1..2",
        "99999999999999999999999", "100000.00000000000000000001", "0100000.0000000000000001",
        "0.0000009999999999999999999", "0.0000001", "0.000000", tiny, subnormal};
    for (const std::string &bad : bads) {
        const Outcome r = run({"--earth=" + bad, "IO91WM", "JO40HC"});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
        EXPECT_EQ(r.err, "zarv: invalid value '" + bad +
                             "' for option '--earth'; valid values are sphere, wgs84, or a "
                             "radius in km from 0.000001 to 100000\nTry 'zarv --help' for more "
                             "information.\n")
            << bad;
    }
}

// A value that is a name from a list is the same name in any case of its
// letters, as the docs spell WGS84: it gives the bytes of the name as
// listed, nothing else near it; a file's name, a locator and a column's
// are as given.
TEST(Options, NamesOfTheListsInAnyCase)
{
    const struct {
        std::vector<std::string> words, same_as;
    } cases[] = {
        {{"--earth=WGS84", "IO91WM", "JO40HC"}, {"--earth=wgs84", "IO91WM", "JO40HC"}},
        {{"--earth=Sphere", "--format=csv", "IO91WM", "JO40HC"},
         {"--format=csv", "IO91WM", "JO40HC"}},
        {{"--units=KM", "IO91WM", "JO40HC"}, {"--units=km", "IO91WM", "JO40HC"}},
        {{"--units=NMI", "--format=json", "IO91WM", "JO40HC"},
         {"--units=nmi", "--format=json", "IO91WM", "JO40HC"}},
        {{"--format=JSON", "JO"}, {"--format=json", "JO"}},
        {{"--format", "GeoJSON", "JO"}, {"--format=geojson", "JO"}},
        {{"--format=KML", "--features=SQUARE,Error", "JO"},
         {"--format=kml", "--features=square,error", "JO"}},
        {{"--format=Table", "--units=Mi", "IO91WM", "JO40HC"}, {"--units=mi", "IO91WM", "JO40HC"}},
        {{"--within=100", "--format=CSV", "JO40HC"}, {"--within=100", "--format=csv", "JO40HC"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const Outcome given = run(c.words), lower = run(c.same_as);
        EXPECT_EQ(given.status, 0);
        EXPECT_EQ(given.err, "");
        EXPECT_FALSE(given.out.empty());
        EXPECT_EQ(given.out, lower.out);
    }
    // Every option whose value is a name, read into the settings.
    const auto settings_of = [](std::vector<const char *> words) {
        words.insert(words.begin(), "zarv");
        zarv::Settings settings;
        std::string error;
        EXPECT_TRUE(zarv::read_options(static_cast<int>(words.size()), words.data(), settings,
                                       error))
            << error;
        return settings;
    };
    EXPECT_TRUE(settings_of({"--adif=REPLACE"}).adif_replace);
    EXPECT_FALSE(settings_of({"--adif=Fill"}).adif_replace);
    EXPECT_EQ(settings_of({"--edi=Check"}).edi_how, zarv::Settings::EdiHow::check);
    EXPECT_EQ(settings_of({"--edi=rePlace"}).edi_how, zarv::Settings::EdiHow::replace);
    EXPECT_EQ(settings_of({"--rule=TRUNCATE"}).rule, geo::PointRule::truncate);
    EXPECT_EQ(settings_of({"--rule=Round"}).rule, geo::PointRule::round);
    EXPECT_EQ(settings_of({"--repeats=Day-Mode"}).repeats, zarv::Settings::Repeats::day_mode);
    EXPECT_EQ(settings_of({"--separator=TAB"}).separator, '\t');
    EXPECT_EQ(settings_of({"--units=Nmi"}).unit->name, std::string("nmi"));
    EXPECT_EQ(std::string(settings_of({"--format=CsV"}).format->name), "csv");
    EXPECT_EQ(settings_of({"--features=Short_Path,LONG_PATH"}).features,
              (1u << 3) | (1u << 4));
    // Only the letters' case: no other byte, no blank, no other spelling.
    for (const std::string bad : {"--units=k m", "--units=KMS", "--format=J\xd3ON",
                                  "--rule=iaru ", "--edi=FILL\t", "--features=Square,"}) {
        const Outcome r = run({bad, "IO91WM"});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
        EXPECT_EQ(r.err.compare(0, 21, "zarv: invalid value '"), 0) << bad;
    }
    // The home locator, a station's and a file's name are as given.
    EXPECT_EQ(settings_of({"--from=Io91Wm"}).from, std::string("Io91Wm"));
    EXPECT_EQ(settings_of({"--output=Answer.KML"}).output, std::string("Answer.KML"));
}

// --within's bound too is held to the distance as written.
TEST(Options, WithinTakesAPlainDistanceUpTo1000000)
{
    // Zero is a good distance here, unlike a radius of zero for --earth. Leading zeros are passed
    // over, so 0999999.99999999999999999999 is still under the bound.
    for (const char *good : {"0", "0.0", "000", ".5", "300.", "1000000", "1000000.000000000000",
                             "0999999.99999999999999999999"}) {
        const Outcome r = run({"--format=csv", std::string("--within=") + good, "JO"});
        EXPECT_EQ(r.status, 0) << good;
        EXPECT_EQ(r.err, "") << good;
    }
    // The form is as plain as the radius's, with no sign and no exponent.
    // 1000000.0000000000000000001 is over the bound by less than a double can show and must still
    // be refused.
    for (const char *bad : {"", "-1", "+1", "1e3", ".", "1000000.0000000000000000001",
                            "1000000.1", "10000000", "01000000.00000000000000001"}) {
        const Outcome r = run({"--format=csv", std::string("--within=") + bad, "JO"});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
        EXPECT_EQ(r.err, std::string("zarv: invalid value '") + bad +
                             "' for option '--within'; valid values are a distance from 0 to "
                             "1000000 in the unit of --units\nTry 'zarv --help' for more "
                             "information.\n")
            << bad;
    }
}

TEST(Options, HelpIsTheUsageTextAndTheOptions)
{
    for (Charset charset : both) {
        // A run with no words prints the usage text. The help must begin with exactly that, so the
        // two can't drift apart.
        const Outcome usage = run({}, charset, "jo40hc");
        for (const std::vector<std::string> &words :
             {std::vector<std::string>{"--help"}, {"JJ00AA", "--help", "--bogus"},
              {"--format=json", "--help"}}) {
            // --help wins over what else is on the line: a locator before it, an unknown option
            // after it and a data format all leave the same help and status 0.
            const Outcome r = run(words, charset, "jo40hc");
            EXPECT_EQ(r.out, expected("usage-jo40hc", charset) + "\n" + zarv::options_help);
            EXPECT_EQ(r.out.substr(0, usage.out.size()), usage.out);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, 0);
        }
    }
    const std::string help = zarv::options_help;
    // Names that must appear somewhere in the help. A new option needs an entry here to be held to
    // being documented.
    for (const char *option :
         {"--format", "--long-path", "--units", "--earth", "--locate", "--precision", "--from",
          "--batch [FILE...]", "--adif[=HOW] [FILE...]", "--sun", "--date", "--within",
          "--output=FILE", "--quiet", "--version", "--help", "\nEnvironment:\n", "OWNZARV",
          "LC_ALL, LC_CTYPE, LANG"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // Every line fits a terminal of 80 columns, the help being ASCII.
    size_t begin = 0;
    // Walks the help line by line with `begin` at the start of the current one. When the loop
    // ends, `begin` is just past the last line feed, which the check after it compares with the
    // text's length.
    for (size_t end; (end = help.find('\n', begin)) != std::string::npos; begin = end + 1) {
        EXPECT_LE(end - begin, 79u) << help.substr(begin, end - begin);
        for (size_t i = begin; i < end; ++i)
            EXPECT_LT(static_cast<unsigned char>(help[i]), 0x80) << help.substr(begin, end - begin);
    }
    EXPECT_EQ(begin, help.size()) << "the help ends with a line feed";

    // --version also wins over a locator beside it. The version stands here in full, so raising it
    // means changing this line as well.
    const Outcome version = run({"--version", "JJ00AA"});
    EXPECT_EQ(version.out, "zarv 1.2.0\n");
    EXPECT_EQ(version.status, 0);
}

TEST(Json, TheDocumentedObjects)
{
    const Outcome coordinates = run({"--format=json", "io91wm"});
    EXPECT_EQ(coordinates.out,
              "{\"locator\":\"IO91WM\",\"latitude\":51.520833333333336,\"longitude\":-0.125,"
              "\"south\":51.5,\"north\":51.541666666666664,\"west\":-0.16666666666666666,"
              "\"east\":-0.08333333333333333}\n");
    EXPECT_EQ(coordinates.status, 0);

    const json pair = parse(run({"--format=json", "IO91WM", "JO40HC"}));
    // The keys are compared as sorted lists, so one missing or one too many fails, while their
    // order doesn't matter here.
    const std::vector<std::string> keys = {"a", "b", "distance_km", "bearing_ab", "bearing_ba",
                                           "long_path_distance_km", "long_path_bearing_ab",
                                           "long_path_bearing_ba"};
    std::vector<std::string> got;
    for (auto it = pair.begin(); it != pair.end(); ++it)
        got.push_back(it.key());
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = keys;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // A station inside a pair is the same object that the locator gives when asked for alone,
    // bounds included.
    EXPECT_EQ(pair["a"], parse(coordinates));
    EXPECT_EQ(pair["b"]["locator"], "JO40HC");
    // The tolerances are half a unit of the last digit written: 0.0005 for 633.866 and 0.000005
    // for 100.95096.
    EXPECT_NEAR(pair["distance_km"].get<double>(), 633.866, 5e-4);
    EXPECT_NEAR(pair["bearing_ab"].get<double>(), 100.95096, 5e-6);
    EXPECT_NEAR(pair["bearing_ba"].get<double>(), 287.73871, 5e-6);
    // The long path is the rest of the circumference, and its courses are the short ones plus or
    // minus 180: 100.95096 goes up to 280.95096 and 287.73871 comes down to 107.73871, both inside
    // 0 to 360.
    EXPECT_NEAR(pair["long_path_distance_km"].get<double>(), 40009 - 633.866, 5e-4);
    EXPECT_NEAR(pair["long_path_bearing_ab"].get<double>(), 280.95096, 5e-6);
    EXPECT_NEAR(pair["long_path_bearing_ba"].get<double>(), 107.73871, 5e-6);

    // Units rename the distances and convert them.
    const json mi = parse(run({"--format=json", "--units=mi", "IO91WM", "JO40HC"}));
    // The unit is part of the key, so a reader that expects kilometres finds no number at all and
    // can't take miles for them.
    EXPECT_FALSE(mi.contains("distance_km"));
    // Converting back may differ in the last bits after a division and a multiplication.
    // EXPECT_DOUBLE_EQ allows for that, being equality within four units in the last place.
    EXPECT_DOUBLE_EQ(mi["distance_mi"].get<double>() * 1.609344, pair["distance_km"].get<double>());
    EXPECT_DOUBLE_EQ(mi["long_path_distance_mi"].get<double>() * 1.609344,
                     pair["long_path_distance_km"].get<double>());
    const json nmi = parse(run({"--format=json", "--units=nmi", "IO91WM", "JO40HC"}));
    EXPECT_DOUBLE_EQ(nmi["distance_nmi"].get<double>() * 1.852, pair["distance_km"].get<double>());
}

TEST(Json, EqualLocatorsAnInvalidOneAndTheHomeLocator)
{
    const Outcome same = run({"--format=json", "jo40hc", "JO40HC"});
    EXPECT_EQ(same.status, 0);
    const json j = parse(same);
    EXPECT_EQ(j["distance_km"], 0.0);
    EXPECT_EQ(j["long_path_distance_km"], 40009.0);
    for (const char *k : {"bearing_ab", "bearing_ba", "long_path_bearing_ab", "long_path_bearing_ba"})
        EXPECT_TRUE(j[k].is_null()) << k;

    struct Case {
        std::vector<std::string> words;
        const char *ownzarv;
        std::string input, error;
    };
    const std::string invalid_locator = "invalid locator";
    const Case invalid[] = {
        {{"sa00aa"}, nullptr, "sa00aa", invalid_locator},
        {{"-"}, "io91wm", "-", invalid_locator},
        {{"XX00AA", "YY00AA"}, nullptr, "XX00AA", invalid_locator},
        {{"JJ00AA", "yy00aa", "b", "c", "d"}, nullptr, "yy00aa", invalid_locator},
        {{"JJ00AA", "-"}, "io91wm", "-", invalid_locator},
        {{"JO40H"}, nullptr, "JO40H", invalid_locator},
        {{"JO40HC1"}, nullptr, "JO40HC1", invalid_locator},
        // The home locator's own faults name OWNZARV, and "-" as typed.
        {{"-", "JJ00AA"}, nullptr, "-", "OWNZARV is not set"},
        {{"-", "JJ00AA"}, "", "-", "OWNZARV is not set"},
        {{"-", "JJ00AA"}, "jo4", "-", "OWNZARV 'jo4' is not a locator"},
        {{"-", "JJ00AA"}, "io91wmxx", "-", "OWNZARV 'io91wmxx' is not a locator"},
        {{"-", "JJ00AA"}, "jo40hc12ab3", "-", "OWNZARV 'jo40hc12ab3' is not a locator"},
        // Blanks around the value are not part of it, nor quoted; those
        // within it are.
        {{"-", "JJ00AA"}, " io91 wm\t", "-", "OWNZARV 'io91 wm' is not a locator"},
        {{"-", "JJ00AA"}, " \t ", "-", "OWNZARV is not set"},
        // A quote in the value is escaped as JSON's strings are.
        {{"-", "JJ00AA"}, "io\"91", "-", "OWNZARV 'io\"91' is not a locator"},
    };
    for (const Case &c : invalid) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), "--format=json");
        const Outcome r = run(words, Charset::utf8, c.ownzarv);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(parse(r), json({{"error", c.error}, {"input", c.input}}));
    }

    // In the data formats "-" is the whole of OWNZARV, of any precision.
    const json home = parse(run({"--format=json", "-", "JO40HC"}, Charset::utf8, "io91"));
    EXPECT_EQ(home["a"]["locator"], "IO91");
    const json whole =
        parse(run({"--format=json", "-", "JO40HC12AB"}, Charset::utf8, "jo40hc12ab"));
    EXPECT_EQ(whole["a"]["locator"], "JO40HC12AB");
    EXPECT_EQ(whole["distance_km"], 0.0);
}

// Once an option is given, "-" is all of OWNZARV in every format, the
// table too, less the blanks around it (cmd's `set OWNZARV=IO91WM `
// keeps one); without options the table takes its first six bytes as
// they are, as it always has.
TEST(HomeLocator, WholeAndTrimmedOnceAnOptionIsGiven)
{
    const struct {
        const char *ownzarv;
        const char *locator;  // station A once an option is given; null: refused
        const char *classic;  // station A without options; null: refused
    } cases[] = {
        {"KN34AB12", "KN34AB12", "KN34AB"},
        {"io91wm54at", "IO91WM54AT", "IO91WM"},
        {"IO91WM ", "IO91WM", "IO91WM"},
        {"\tio91wm  ", "IO91WM", nullptr},
        {" kn34", "KN34", nullptr},
        {"IO91WMX", nullptr, "IO91WM"},
        {"IO91WM 54", nullptr, "IO91WM"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ownzarv);
        const Outcome table = run({"--units=km", "-", "JO40HC"}, Charset::utf8, c.ownzarv);
        const json j = parse(run({"--format=json", "-", "JO40HC"}, Charset::utf8, c.ownzarv));
        const Outcome classic = run({"-", "JO40HC"}, Charset::utf8, c.ownzarv);
        if (c.locator == nullptr) {
            EXPECT_EQ(table.status, 1);
            EXPECT_TRUE(j.contains("error")) << j;
        } else {
            EXPECT_EQ(table.status, 0);
            EXPECT_EQ(j["a"]["locator"], c.locator);
            char line[64];
            std::snprintf(line, sizeof line, "\u2551 Locator     : %10s         JO40HC    \u2551\n",
                          c.locator);
            EXPECT_NE(table.out.find(line), std::string::npos) << table.out;
            // The table measures what JSON measures.
            std::snprintf(line, sizeof line, "Distance    : %9.1f km",
                          j["distance_km"].get<double>());
            EXPECT_NE(table.out.find(line), std::string::npos) << table.out;
            // So does --from=-.
            EXPECT_EQ(run({"--from=-", "JO40HC"}, Charset::utf8, c.ownzarv).out, table.out);
        }
        if (c.classic == nullptr) {
            EXPECT_EQ(classic.status, 1);
            EXPECT_EQ(classic.out, "\n\aError in locator >" +
                                       zarv::upper_case(std::string(c.ownzarv).substr(0, 6)) +
                                       "<.\n");
        } else {
            EXPECT_EQ(classic.status, 0);
            EXPECT_NE(classic.out.find(std::string(" Locator     :     ") + c.classic),
                      std::string::npos)
                << classic.out;
        }
    }
    // A refusal of the table under options names the value without its
    // blanks, as it names any locator.
    EXPECT_EQ(run({"--units=km", "-", "JO40HC"}, Charset::utf8, " io91wmx ").out,
              "\n\aError in locator >IO91WMX<.\n");
    const Outcome csv = run({"--format=csv", "-", "JO40HC"}, Charset::utf8, "IO91WM X");
    EXPECT_NE(csv.out.find(",OWNZARV 'IO91WM X' is not a locator\n"), std::string::npos)
        << csv.out;
}

TEST(Json, HostileWordsAreEchoedAsValidJson)
{
    // Counting starts at 1 because a zero byte would end the word: arguments reach run_command as
    // C strings.
    std::string controls;
    for (int c = 1; c < 0x20; ++c)
        controls += static_cast<char>(c);
    // The bytes 80 to FF in rising order. No lead byte here is followed by a continuation byte, so
    // none of the 128 forms a character and each must come back as its own U+FFFD.
    std::string high;
    for (int c = 0x80; c <= 0xFF; ++c)
        high += static_cast<char>(c);
    struct Case {
        std::string word, echo;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    std::string high_echo;
    for (int c = 0x80; c <= 0xFF; ++c)
        high_echo += fffd;
    // Good text, controls included, must come back unchanged after the parser has undone the
    // escapes, and a byte that is not UTF-8 must become U+FFFD so that the answer stays valid
    // JSON. In E2 82 E2 82 AC the second E2 doesn't fit the first sequence, so E2 82 becomes one
    // U+FFFD and the euro sign after it survives. The last word checks that length has no effect.
    const Case cases[] = {
        {"a\"b\\c/d", "a\"b\\c/d"},
        {controls + "\x7F", controls + "\x7F"},
        {high, high_echo},
        {"caf\xC3\xA9 \xE2\x95\x94 \xF0\x9F\x93\xA1", "caf\xC3\xA9 \xE2\x95\x94 \xF0\x9F\x93\xA1"},
        {"\xC3", fffd},                               // cut short
        {"\xC0\xAF", fffd + fffd},                    // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},         // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
        // One U+FFFD for each maximal subpart: a lead byte and the
        // continuation bytes that still fit it.
        {"\xE2\x95x", fffd + "x"},
        {"\xF0\x9F\x93", fffd},
        {"\xE2\x82\xE2\x82\xAC", fffd + "\xE2\x82\xAC"},
        {"\xF0\x80\x80", fffd + fffd + fffd},     // F0 takes 90..BF next
        {std::string(100000, 'q'), std::string(100000, 'q')},
    };
    for (const Case &c : cases) {
        // Cut to 40 bytes so that a failure on the longest word doesn't print 100000 characters.
        SCOPED_TRACE(testing::PrintToString(c.word.substr(0, 40)));
        // The word is tried alone, as station A and as station B, since the three take different
        // ways to the error.
        for (const std::vector<std::string> &words :
             {std::vector<std::string>{c.word}, {c.word, "JO40HC"}, {"JO40HC", c.word}}) {
            std::vector<std::string> w = words;
            w.insert(w.begin(), "--format=json");
            const Outcome r = run(w);
            EXPECT_EQ(r.status, 1);
            const json j = parse(r);
            EXPECT_EQ(j["input"].get<std::string>(), c.echo);
        }
    }
}

// A wrong number of words is a misuse of the command, not a bad locator: the usage text goes to
// standard error, standard output stays empty for whatever reads the data, and the status is 2. A
// five-word line is not refused like this, as a case of the equal and invalid locators' test
// shows.
TEST(DataFormats, WrongCountsGiveTheUsageTextOnStandardError)
{
    for (const char *format : {"--format=json", "--format=csv"})
        for (const std::vector<std::string> &words :
             {std::vector<std::string>{}, {"a", "b", "c"}, {"a", "b", "c", "d", "e", "f"}}) {
            std::vector<std::string> w = words;
            w.insert(w.begin(), format);
            const Outcome r = run(w, Charset::utf8, "jo40hc");
            EXPECT_EQ(r.out, "");
            // Without its first byte, the line feed of the blank line that the usage text opens
            // with on a terminal.
            EXPECT_EQ(r.err, expected("usage-jo40hc", Charset::utf8).substr(1));
            EXPECT_EQ(r.status, 2);
        }
}

TEST(DataFormats, LocatorsOfEveryPrecision)
{
    struct Case {
        const char *word;
        double latitude, longitude;
    };
    // Each pair of characters divides the square before it, and the answer is the centre of the
    // last one. For "jo", J is 9 fields of 20 degrees from -180, or 0, plus half a field gives 10;
    // O is 14 fields of 10 from -90, or 50, plus 5 gives 55. For JO40 the digits add 4 times 2
    // degrees and half a square, which gives 9.
    const Case cases[] = {
        {"jo", 55, 10},
        {"JO40", 50.5, 9},
        {"jo40hc", 50.104166666666664, 8.625},
        {"JO40HC12", 50 + 5.0 / 60 + 37.5 / 3600, 8 + 35.0 / 60 + 45.0 / 3600},
        {"jo40hc12ab", 50 + 5.0 / 60 + 30.9375 / 3600, 8 + 35.0 / 60 + 30.625 / 3600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const json j = parse(run({"--format=json", c.word}));
        // The answer spells the locator in upper case however it was typed. An invalid word, by
        // contrast, is echoed as it stands.
        EXPECT_EQ(j["locator"], zarv::upper_case(c.word));
        EXPECT_NEAR(j["latitude"].get<double>(), c.latitude, 1e-12);
        EXPECT_NEAR(j["longitude"].get<double>(), c.longitude, 1e-12);
        const Outcome csv = run({"--format=csv", c.word});
        EXPECT_EQ(csv.status, 0);
        EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
                  "locator,latitude,longitude,south,north,west,east,error");
    }
    // The table stays a six-character report on a command line without
    // options, and takes every precision once one is given.
    EXPECT_EQ(run({"JO40HC12"}).out, "\n\aError in locator >JO40HC12<.\n");
    EXPECT_EQ(run({"jo"}).out, "\n\aError in locator >JO<.\n");
    // The centre of a field lies on whole degrees, and the table leaves zero minutes and seconds
    // blank. That is why table_number reads blanks as zero.
    const Outcome field = run({"--format=table", "jo"});
    EXPECT_NE(field.out.find("║ Coordinates >JO< are :      ║\n"
                             "║  Latitude  :  55°  '  \" N   ║\n"
                             "║  Longitude :  10°  '  \" E   ║\n"),
              std::string::npos)
        << field.out;
    EXPECT_EQ(field.status, 0);
}

// ---- The table of locators of every length, once an option is given

// A random locator of `length` characters, each letter of either case.
std::string random_locator(std::mt19937_64 &rng, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i) {
        // Locators alternate pairs of letters and pairs of digits: `pair` is 0 for characters 0
        // and 1, 1 for 2 and 3, and so on, and the odd ones are digits.
        const int pair = i / 2;
        const bool digits = pair % 2 == 1;
        // The first pair has 18 letters, A to R, and the later letter pairs 24, A to X. A letter
        // beyond these would make the locator invalid.
        const int count = digits ? 10 : pair == 0 ? 18 : 24;
        // A plain remainder of the generator's output, whose sequence the standard fixes for a
        // seed, gives the same locators with every standard library. The standard's distributions
        // don't promise that.
        const int at = static_cast<int>(rng() % static_cast<unsigned>(count));
        const bool lower = rng() % 2 == 0;
        text += digits ? static_cast<char>('0' + at) : static_cast<char>((lower ? 'a' : 'A') + at);
    }
    return text;
}

// The number in `text` at [begin, begin + size), blanks for zero.
int table_number(const std::string &text, size_t begin, size_t size)
{
    // atoi passes over the blanks that pad a number, so " 3" reads as 3. A part that is all blanks
    // is tested for first to make plain that it means zero.
    const std::string part = text.substr(begin, size);
    return part.find_first_not_of(' ') == std::string::npos ? 0 : std::atoi(part.c_str());
}

// Checks that an angle text of the code page 437 table, 11 columns from
// `begin`, shows `value` as the table truncates it.
void expect_angle(const std::string &line, size_t begin, double value)
{
    // The table shows the size of the angle and leaves the sign to the compass letter, which the
    // callers check. The same splitting into degrees, minutes and seconds is applied to JSON's
    // full value.
    const geo::AngleParts parts = geo::angle_parts(std::fabs(value));
    // Checked before the line is cut up, since substr throws when it starts past the end. In a
    // function of its own ASSERT_GE leaves this function, not the test.
    ASSERT_GE(line.size(), begin + 11) << line;
    // The eleven columns are four for the degrees, the degree sign, two for the minutes, their
    // mark, two for the seconds and their mark. So the sign is at 4, the minutes at 5 and the
    // seconds at 8.
    EXPECT_EQ(line.substr(begin + 4, 1), "\xF8") << line;
    EXPECT_EQ(table_number(line, begin, 4), parts.degrees) << line;
    EXPECT_EQ(table_number(line, begin + 5, 2), parts.minutes) << line;
    EXPECT_EQ(table_number(line, begin + 8, 2), parts.seconds) << line;
}

// The lines of `text` after its first blank line, and whether each is
// `columns` wide in `charset` (a glyph one column).
std::vector<std::string> table_lines(const std::string &text, size_t columns,
                                     Charset charset = Charset::cp437)
{
    std::vector<std::string> lines;
    // Starts behind the first line feed, the blank line above the table. A text without that blank
    // line would lose its first character.
    for (size_t at = 1, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
        size_t width = 0;
        // In UTF-8 the bytes 80 to BF continue a character and take no column: the rule's E2 95 91
        // counts once, for E2. In code page 437 every byte is a column.
        for (unsigned char c : lines.back())
            width += charset == Charset::cp437 || (c & 0xC0) != 0x80 ? 1 : 0;
        EXPECT_EQ(width, columns) << lines.back();
    }
    return lines;
}

// The ones that ask for the table with no other change, or for a unit
// or the long path.
const std::vector<std::vector<std::string>> table_options = {
    {"--format=table"}, {"--units=mi"}, {"--long-path", "--units=nmi"}, {"--earth=sphere"}};

// Random pairs of 2, 4, 8 and 10 characters, and of mixed lengths: the
// table shows the locators, centres, courses and distances of the JSON
// answer to the same words, as it rounds them.
TEST(TableOfEveryLength, PairsShowTheNumbersOfJson)
{
    std::mt19937_64 rng(20260906);
    const int lengths[] = {2, 4, 6, 8, 10};
    for (int i = 0; i < 400; ++i) {
        const int length_a = i < 200 ? lengths[i % 5 == 2 ? 0 : i % 5] : lengths[rng() % 5];
        const int length_b = i < 200 ? length_a : lengths[rng() % 5];
        const std::string a = random_locator(rng, length_a), b = random_locator(rng, length_b);
        const std::vector<std::string> &options = table_options[static_cast<size_t>(i) % 4];
        std::vector<std::string> words = options;
        words.push_back(a);
        words.push_back(b);
        SCOPED_TRACE(testing::PrintToString(words));
        const Outcome table = run(words, Charset::cp437);
        // The last --format is the one that counts.
        std::vector<std::string> json_words = words;
        json_words.push_back("--format=json");
        const json j = parse(run(json_words));
        if (zarv::upper_case(a) == zarv::upper_case(b)) {
            EXPECT_EQ(table.out, "\nLocators are the same.\n");
            EXPECT_EQ(table.status, 1);
            continue;
        }
        ASSERT_EQ(table.status, 0) << table.out;
        const bool long_path = options[0] == "--long-path";
        const std::string unit = options[0] == "--units=mi" ? "mi" : long_path ? "nmi" : "km";
        const std::vector<std::string> lines = table_lines(table.out, 46);
        ASSERT_EQ(lines.size(), long_path ? 11u : 9u) << table.out;
        char locators[64];
        std::snprintf(locators, sizeof locators, "\xBA Locator     : %10s     %10s    \xBA",
                      zarv::upper_case(a).c_str(), zarv::upper_case(b).c_str());
        EXPECT_EQ(lines[3], locators);
        const struct {
            size_t line;
            const char *name;
            char positive, negative;
        } angles[] = {{4, "longitude", 'E', 'W'}, {5, "latitude", 'N', 'S'}};
        for (const auto &angle : angles)
            for (const char *station : {"a", "b"}) {
                const double value = j[station][angle.name].get<double>();
                const size_t begin = station[0] == 'a' ? 16 : 31;
                expect_angle(lines[angle.line], begin, value);
                EXPECT_EQ(lines[angle.line][begin + 12], value >= 0 ? angle.positive : angle.negative)
                    << lines[angle.line];
            }
        // Courses the data formats do not write are not known in the
        // table either.
        const auto expect_courses = [&](size_t line, const char *ab, const char *ba) {
            if (j[ab].is_null()) {
                EXPECT_EQ(lines[line].substr(14, 29), "    ?\xF8 ?' ?\"       ?\xF8 ?' ?\"   ")
                    << lines[line];
                return;
            }
            expect_angle(lines[line], 16, j[ab].get<double>());
            expect_angle(lines[line], 31, j[ba].get<double>());
        };
        const auto expect_distance = [&](size_t line, const char *name) {
            char text[32];
            std::snprintf(text, sizeof text, "%9.1f %s", j[name + ("_" + unit)].get<double>(),
                          unit.c_str());
            EXPECT_EQ(lines[line].substr(16, std::strlen(text)), text);
        };
        expect_courses(6, "bearing_ab", "bearing_ba");
        expect_distance(7, "distance");
        if (long_path) {
            expect_courses(8, "long_path_bearing_ab", "long_path_bearing_ba");
            expect_distance(9, "long_path_distance");
        }
        // The same frame in UTF-8.
        table_lines(run(words, Charset::utf8).out, 46, Charset::utf8);
    }
}

// Random single locators of every length: the table shows the centre
// JSON gives, in a box wide enough for the name.
TEST(TableOfEveryLength, OneLocatorShowsTheCentreOfJson)
{
    std::mt19937_64 rng(1);
    for (int i = 0; i < 200; ++i) {
        // The length goes through 2, 4, 6, 8 and 10, and the options below change after each round
        // of five. Twenty turns therefore cover every length with every set of options, ten times
        // over in all.
        const int length = 2 * (1 + i % 5);
        const std::string word = random_locator(rng, length);
        const std::vector<std::string> &options = table_options[static_cast<size_t>(i / 5) % 4];
        std::vector<std::string> words = options;
        words.push_back(word);
        SCOPED_TRACE(testing::PrintToString(words));
        const Outcome table = run(words, Charset::cp437);
        const json j = parse(run({"--format=json", word}));
        ASSERT_EQ(table.status, 0) << table.out;
        // The inside is 29 columns, or more when the name needs it, and the two rules add 2. Up to
        // six characters the box is 31 wide, with eight 33 and with ten 35.
        const size_t width = static_cast<size_t>(std::max(29, 23 + length)) + 2;
        const std::vector<std::string> lines = table_lines(table.out, width);
        ASSERT_EQ(lines.size(), 5u);
        // The text before the name is 15 bytes with the rule, and the closing mark is one more,
        // hence 16 and the length.
        EXPECT_EQ(lines[1].substr(0, 16 + static_cast<size_t>(length)),
                  "\xBA Coordinates >" + zarv::upper_case(word) + "<");
        const double latitude = j["latitude"].get<double>(), longitude = j["longitude"].get<double>();
        // A single station has latitude above longitude, the other way round from the pair's
        // table. Both angles begin at column 14 and their letters stand at 26.
        expect_angle(lines[2], 14, latitude);
        EXPECT_EQ(lines[2][26], latitude >= 0 ? 'N' : 'S');
        expect_angle(lines[3], 14, longitude);
        EXPECT_EQ(lines[3][26], longitude >= 0 ? 'E' : 'W');
        table_lines(run(words, Charset::utf8).out, width, Charset::utf8);
    }
}

// Six characters with an option give the classic bytes, but for what the
// option itself asks for: a unit's distance line, the long path's lines.
TEST(TableOfEveryLength, SixCharactersGiveTheClassicBytesWithAnOption)
{
    std::mt19937_64 rng(6);
    for (int i = 0; i < 100; ++i) {
        const std::string a = random_locator(rng, 6), b = random_locator(rng, 6);
        for (Charset charset : both) {
            SCOPED_TRACE(a + " " + b + " " + charset_name(charset));
            // The runs without any option are the standard. Each option below must leave their
            // bytes and their status as they are.
            const Outcome classic = run({a, b}, charset), one = run({a}, charset);
            for (const char *option : {"--format=table", "--units=km", "--earth=sphere"}) {
                const Outcome with = run({option, a, b}, charset);
                EXPECT_EQ(with.out, classic.out) << option;
                EXPECT_EQ(with.status, classic.status) << option;
                EXPECT_EQ(run({option, a}, charset).out, one.out) << option;
            }
            // The lines that name a distance, and the long path's, are the
            // option's; every other line is the classic one.
            const auto without = [](const std::string &text, const char *marks) {
                // Collects the lines, line feeds included, that don't contain `marks`, so that two
                // tables can be compared apart from the lines an option is meant to change.
                std::string kept;
                for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos;
                     at = end + 1) {
                    const std::string line = text.substr(at, end - at + 1);
                    if (line.find(marks) == std::string::npos)
                        kept += line;
                }
                return kept;
            };
            const Outcome miles = run({"--units=mi", a, b}, charset);
            const Outcome long_path = run({"--long-path", a, b}, charset);
            // Miles change the distance line on one side, so it is left out of both. The long path
            // merely adds lines: without them its table must be the whole classic one, the
            // distance line included.
            EXPECT_EQ(without(miles.out, "Distance"), without(classic.out, "Distance"));
            EXPECT_EQ(without(long_path.out, "LP "), classic.out);
        }
    }
}

TEST(Csv, RowsOfEveryAnswer)
{
    struct Case {
        std::vector<std::string> words;
        std::string out;
        int status;
    };
    // Thirteen columns in every row. An error fills the last one and leaves empty those it has no
    // value for, so a column's place never depends on the outcome.
    const std::string pair_header =
        "a,b,latitude_a,longitude_a,latitude_b,longitude_b,distance_km,bearing_ab,bearing_ba,"
        "long_path_distance_km,long_path_bearing_ab,long_path_bearing_ba,error\n";
    const std::string coordinates_header = "locator,latitude,longitude,south,north,west,east,error\n";
    // A field is quoted when it holds a comma, a quote or a line break, and quotes inside are
    // doubled: y"y becomes "y""y" in quotes. When B is the bad word, A's column is empty even
    // though A was good. Equal locators are no error: distance 0, empty courses and a long path of
    // 40009 km, or 40009 / 1.852 = 21603.13 nmi.
    const Case cases[] = {
        {{"io91wm"}, coordinates_header +
         "IO91WM,51.520833333333336,-0.125,51.5,51.541666666666664,-0.16666666666666666,"
         "-0.08333333333333333,\n", 0},
        {{"sa00aa"}, coordinates_header + "sa00aa,,,,,,,invalid locator\n", 1},
        {{"a,b"}, coordinates_header + "\"a,b\",,,,,,,invalid locator\n", 1},
        {{"say \"hi\"\r\n"}, coordinates_header + "\"say \"\"hi\"\"\r\n\",,,,,,,invalid locator\n", 1},
        {{"JO", "JO"}, pair_header + "JO,JO,55,10,55,10,0,,,40009,,,\n", 0},
        {{"XX00AA", "YY00AA"}, pair_header + "XX00AA,,,,,,,,,,,,invalid locator\n", 1},
        {{"JJ00AA", "y\"y"}, pair_header + ",\"y\"\"y\",,,,,,,,,,,invalid locator\n", 1},
        {{"--units=nmi", "JJ", "JJ"},
         "a,b,latitude_a,longitude_a,latitude_b,longitude_b,distance_nmi,bearing_ab,bearing_ba,"
         "long_path_distance_nmi,long_path_bearing_ab,long_path_bearing_ba,error\n"
         "JJ,JJ,5,10,5,10,0,,,21603.13174946004,,,\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        std::vector<std::string> w = c.words;
        w.insert(w.begin(), "--format=csv");
        const Outcome r = run(w);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, c.status);
    }
    const Outcome pair = run({"--format=csv", "IO91WM", "JO40HC"});
    const std::string row = pair.out.substr(pair_header.size());
    // Twelve commas part thirteen fields. The row ends in a comma because its last field, the
    // error, is empty.
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), 12);
    EXPECT_EQ(row.substr(0, 14), "IO91WM,JO40HC,");
    EXPECT_EQ(row.substr(row.size() - 2), ",\n");
}

TEST(DataFormats, NoBlankLineNoGlyphAndTheSameBytesInEveryCharacterSet)
{
    for (const char *format : {"--format=json", "--format=csv"})
        for (const std::vector<std::string> &words :
             {std::vector<std::string>{"IO91WM"}, {"IO91WM", "JO40HC"}, {"sa00aa"}}) {
            std::vector<std::string> w = words;
            w.insert(w.begin(), format);
            // The character set changes the table's frame but must not reach the data formats, so
            // both runs have to give the same bytes, all of them printable ASCII but for the line
            // feeds.
            const Outcome cp = run(w, Charset::cp437), utf = run(w, Charset::utf8);
            EXPECT_EQ(cp.out, utf.out);
            EXPECT_NE(cp.out[0], '\n');
            // Taken as unsigned so that a byte from 80 up is a large number and not a negative
            // one, and shows as itself in the failure message.
            for (unsigned char c : cp.out)
                EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
        }
}

}  // namespace

namespace {

// The fields of a CSV row without quotes, as the pairs' rows are.
std::vector<std::string> fields_of(const std::string &row)
{
    // Starts with one empty field, so a row of n commas gives n + 1 fields and an empty last one
    // is kept. Quotes are not understood: a comma inside them would part a field.
    std::vector<std::string> fields(1);
    for (char c : row.substr(0, row.find('\n')))
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    return fields;
}

// The fields of the row after the header of a one-shot CSV answer.
std::vector<std::string> csv_row(const std::vector<std::string> &words)
{
    // The header is the text up to the first line feed, so the row begins right after it.
    const std::string out = run(words).out;
    return fields_of(out.substr(out.find('\n') + 1));
}

TEST(DataFormats, EveryCourseLiesIn0To360AndNoneIsMinusZero)
{
    // Pairs whose courses sit exactly on the edges of the compass: a long
    // path just short of 180 + 180, and due north on one meridian.
    const std::vector<std::string> pairs[] = {
        {"LK82QF", "CG87QT"}, {"HI17", "QI11"}, {"CQ41RW", "CM43RB"},
        {"CM43RB", "CQ41RW"}, {"JJ00AB", "JJ00AA"}};
    const char *const courses[] = {"bearing_ab", "bearing_ba", "long_path_bearing_ab",
                                   "long_path_bearing_ba"};
    for (const std::vector<std::string> &words : pairs) {
        SCOPED_TRACE(testing::PrintToString(words));
        std::vector<std::string> w = words;
        w.insert(w.begin(), "--format=json");
        const Outcome r = run(w);
        const json j = parse(r);
        for (const char *k : courses) {
            EXPECT_GE(j[k].get<double>(), 0.0) << k;
            // 360 itself is ruled out: due north has to be written as 0, or one course would have
            // two spellings.
            EXPECT_LT(j[k].get<double>(), 360.0) << k;
        }
        // The text is searched because the numbers can't tell: -0.0 >= 0.0 is true, so a minus
        // zero would pass the comparison above. In the same way this finds a 360 in the digits as
        // written.
        EXPECT_EQ(r.out.find(":-0,"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(":360"), std::string::npos) << r.out;

        w[0] = "--format=csv";
        const std::vector<std::string> row = csv_row(w);
        ASSERT_EQ(row.size(), 13u);
        // Counted from 0, the short path's courses are columns 7 and 8 and the long path's are 10
        // and 11. Column 9 between them is a distance.
        for (size_t f : {7u, 8u, 10u, 11u}) {
            EXPECT_NE(row[f], "-0") << f;
            EXPECT_LT(std::stod(row[f]), 360.0) << f;
        }
    }
    // Both centres are on one meridian with B south of A, so the course from B to A, column 8, is
    // due north and must be the plain digit 0.
    EXPECT_EQ(csv_row({"--format=csv", "CQ41RW", "CM43RB"})[8], "0");
}

TEST(DataFormats, ExactAntipodesHaveNoCourse)
{
    // Every course is a shortest path between opposite points.
    for (const std::vector<std::string> &words :
         {std::vector<std::string>{"AA", "JR"}, {"JJ00AA", "AI09AX"}, {"AI09AX", "JJ00AA"},
          {"RR99XX99XX", "IA90XA90XA"}}) {
        SCOPED_TRACE(testing::PrintToString(words));
        std::vector<std::string> w = words;
        w.insert(w.begin(), "--format=json");
        const json j = parse(run(w));
        // Opposite points are half the circumference apart, 20004.5 km, whichever way one goes, so
        // the short and the long path are equal.
        EXPECT_DOUBLE_EQ(j["distance_km"].get<double>(), 40009.0 / 2);
        EXPECT_DOUBLE_EQ(j["long_path_distance_km"].get<double>(), 40009.0 / 2);
        for (const char *k : {"bearing_ab", "bearing_ba", "long_path_bearing_ab",
                              "long_path_bearing_ba"})
            EXPECT_TRUE(j[k].is_null()) << k;
        w[0] = "--format=csv";
        const std::vector<std::string> row = csv_row(w);
        ASSERT_EQ(row.size(), 13u);
        // The four courses are empty, and so is the error in column 12: having no course is an
        // answer, not a failure, and the status stays 0.
        for (size_t f : {7u, 8u, 10u, 11u, 12u})
            EXPECT_EQ(row[f], "") << f;
        EXPECT_EQ(run(w).status, 0);
    }
    // Nearly opposite is not opposite: the courses are there.
    const json near = parse(run({"--format=json", "JJ00AA", "AI09AW"}));
    // AI09AW is one subsquare, 2.5 minutes of latitude, away from the exact antipode, and that is
    // enough for a single shortest path.
    EXPECT_TRUE(near["bearing_ab"].is_number());
    // The table without options prints what it always has.
    const Outcome table = run({"JJ00AA", "AI09AX"});
    EXPECT_EQ(table.status, 0);
    EXPECT_NE(table.out.find("Bearing     :  270°  '  \"      90°  '  \""), std::string::npos)
        << table.out;
}

// Once an option is given, the table shows the courses of exactly
// opposite centres as not known, where the data formats write none, on
// every earth and in both character sets, short and long path alike;
// a pair a subsquare short of opposite keeps its courses.
TEST(TableOfEveryLength, ExactAntipodesShowNoCourse)
{
    const std::string unknown = "\u2551 Bearing     :    ?° ?' ?\"       ?° ?' ?\"   \u2551\n";
    const std::string long_unknown =
        "\u2551 LP bearing  :    ?° ?' ?\"       ?° ?' ?\"   \u2551\n";
    const struct {
        std::vector<std::string> words;
        bool opposite;
    } cases[] = {
        {{"--units=km", "AA", "JR"}, true},
        {{"--format=table", "RR99XX99XX", "IA90XA90XA"}, true},
        {{"--long-path", "JJ00AA", "AI09AX"}, true},
        {{"--long-path", "--earth=6371", "AI09AX", "JJ00AA"}, true},
        {{"--long-path", "--earth=wgs84", "JJ00AA", "AI09AX"}, true},
        {{"--long-path", "JJ00AA", "AI09AW"}, false},
        {{"--long-path", "--earth=wgs84", "AA", "JQ"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const Outcome table = run(c.words);
        ASSERT_EQ(table.status, 0) << table.out;
        const bool long_path = c.words[0] == "--long-path";
        EXPECT_EQ(table.out.find(unknown) != std::string::npos, c.opposite) << table.out;
        EXPECT_EQ(table.out.find(long_unknown) != std::string::npos, c.opposite && long_path)
            << table.out;
        // Where the data formats write courses the table shows them.
        std::vector<std::string> words = c.words;
        words.push_back("--format=json");
        EXPECT_EQ(parse(run(words))["bearing_ab"].is_null(), c.opposite);
        // The same lines in code page 437.
        const Outcome cp437 = run(c.words, Charset::cp437);
        EXPECT_EQ(cp437.out.find("\xBA Bearing     :    ?\xF8 ?' ?\"       ?\xF8 ?' ?\"   \xBA\n") !=
                      std::string::npos,
                  c.opposite)
            << cp437.out;
    }
}

TEST(Options, FromNamesStationA)
{
    // A is the station of --from, B the word: the table of IO91WM to JO40HC.
    for (Charset charset : both) {
        Outcome r = run({"--from=IO91WM", "JO40HC"}, charset);
        // The rule and its blank are four bytes in UTF-8 and two in code page 437. Using the
        // string's own length puts the fixed date in the right place in both.
        const std::string rule = charset == Charset::utf8 ? "\u2551 " : "\xBA ";
        r.out.replace(r.out.find(rule) + rule.size(), 10, "Sun Sep 06");
        EXPECT_EQ(r.out, expected("table-io91wm-jo40hc", charset));
        EXPECT_EQ(r.status, 0);
    }
    // The option's value may also be the next word. Station A is the one it names, so the course
    // is the one from JO40HC, 287.73871, and not that from IO91WM.
    const json j = parse(run({"--format=json", "--from", "jo40hc", "io91wm"}));
    EXPECT_EQ(j["a"]["locator"], "JO40HC");
    EXPECT_EQ(j["b"]["locator"], "IO91WM");
    EXPECT_NEAR(j["bearing_ab"].get<double>(), 287.73871, 5e-6);

    // Its refusals are rows of tests/rows/command_lines.json.
    // A locator of another length is good for the data formats.
    EXPECT_EQ(run({"--format=csv", "--from=IO91", "JO40HC"}).status, 0);
    EXPECT_EQ(parse(run({"--format=json", "--from=-", "JO40HC"}, Charset::utf8,
                        "jo40hc12ab"))["a"]["locator"],
              "JO40HC12AB");
}

TEST(Options, TableDatedAtTheEpochWhenTheCalendarHasNoDay)
{
    // A time no calendar holds: the table is dated 1 January 1970, a
    // Thursday, rather than with garbage.
    const char *argv[] = {"zarv", "IO91WM", "JO40HC", nullptr};
    std::string out, err;
    // 2 to the 62nd seconds is more than a hundred thousand million years, a year too large for
    // the int that a calendar date keeps it in. run_command is called directly because run() fixes
    // the clock.
    const std::time_t far = static_cast<std::time_t>(1) << 62;
    EXPECT_EQ(zarv::run_command(3, argv, nullptr, Charset::cp437, far, out, err), 0);
    EXPECT_EQ(out.substr(out.find('\xBA') + 2, 10), "Thu Jan 01");
}

}  // namespace

namespace {

// Minutes from 00:00 UTC of `date` to an ISO 8601 time of the sun's.
int minutes_from(const std::string &date, const std::string &time)
{
    // Numbers the days by way of mktime, which reckons in local time. Only the difference of two
    // such numbers is used, so an offset common to both drops out.
    const auto day_number = [](const std::string &d) {
        std::tm t{};
        t.tm_year = std::stoi(d.substr(0, 4)) - 1900;
        t.tm_mon = std::stoi(d.substr(5, 2)) - 1;
        t.tm_mday = std::stoi(d.substr(8, 2));
        t.tm_hour = 12;
        return static_cast<long>(std::mktime(&t) / 86400);
    };
    // The form is 2026-12-22T08:04Z: 17 characters, with T at 10 and Z at 16. The positions cut
    // out below depend on it.
    EXPECT_EQ(time.size(), 17u) << time;
    EXPECT_EQ(time.substr(10, 1) + time.substr(16), "TZ") << time;
    // The result is negative for a time on the day before and 1440 or more for one on the day
    // after: 23:30 on the 21st is -30 when counted from the 22nd.
    return static_cast<int>((day_number(time.substr(0, 10)) - day_number(date)) * 1440 +
                            std::stoi(time.substr(11, 2)) * 60 + std::stoi(time.substr(14, 2)));
}

// The sun's answers read back: each state with the times it has and
// nulls for those it has not, in order, and a pair's greyline inside the
// date, each stretch as long as it says.
TEST(Sun, AnswersReadBackInEveryState)
{
    struct Case {
        std::vector<std::string> place;
        const char *date, *state;
        bool dawn, sunrise, sunset, dusk;
    };
    // One state can have different times: in polar night at 70 degrees north there is still a dawn
    // and a dusk, at 80 there is neither. On the days when a state begins or ends just one side is
    // missing, as in polar_day_begins, which has a sunrise and no sunset. A negative latitude is
    // taken with or without "--" before it.
    const Case cases[] = {
        {{"IO91WM"}, "2026-12-22", "normal", true, true, true, true},
        {{"--locate", "80", "15"}, "2026-12-21", "polar_night", false, false, false, false},
        {{"--locate", "70", "15"}, "2026-12-21", "polar_night", true, false, false, true},
        {{"--locate", "-80", "15"}, "2026-12-21", "polar_day", false, false, false, false},
        {{"--locate", "64", "-20"}, "2026-06-21", "white_night", false, true, true, false},
        {{"QF56OD"}, "2026-12-22", "normal", true, true, true, true},
        {{"--locate", "87", "37.3"}, "2026-03-13", "white_night_begins", true, true, true, false},
        {{"--locate", "--", "-61", "37.3"}, "2026-01-01", "white_night_ends", false, true, true,
         true},
        {{"--locate", "66", "37.3"}, "2026-06-12", "polar_day_begins", false, true, false, false},
        {{"--locate", "66", "37.3"}, "2026-06-30", "polar_day_ends", false, false, true, false},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words = {"--sun", "--format=json", std::string("--date=") + c.date};
        words.insert(words.end(), c.place.begin(), c.place.end());
        SCOPED_TRACE(testing::PrintToString(words));
        const json j = parse(run(words));
        EXPECT_EQ(j["date"], c.date);
        EXPECT_EQ(j["state"], c.state);
        EXPECT_EQ(!j["dawn"].is_null(), c.dawn);
        EXPECT_EQ(!j["sunrise"].is_null(), c.sunrise);
        EXPECT_EQ(!j["sunset"].is_null(), c.sunset);
        EXPECT_EQ(!j["dusk"].is_null(), c.dusk);
        // Lower than any time that can come up, so the first event passes. From then on each event
        // present must be later than the one before it, with the missing ones passed over.
        int last = -100000;
        for (const char *event : {"dawn", "sunrise", "noon", "sunset", "dusk"})
            if (!j[event].is_null()) {
                const int at = minutes_from(c.date, j[event]);
                EXPECT_GT(at, last) << event;
                // In UTC an event of the place's day can fall on the date before or after, but no
                // further away than that.
                EXPECT_GT(at, -1440);
                EXPECT_LT(at, 2 * 1440);
                last = at;
            }
    }

    const json pair = parse(run({"--sun", "--format=json", "--date=2026-06-21", "KP20LE", "KP21LE"}));
    // This date and pair are chosen for having several stretches, so that their order can be
    // checked at all.
    ASSERT_EQ(pair["greyline"].size(), 3u);
    int last = -1;
    for (const json &g : pair["greyline"]) {
        const int start = minutes_from("2026-06-21", g["start"]);
        const int end = minutes_from("2026-06-21", g["end"]);
        // Each stretch begins no earlier than the last one ended, and none runs past the end of
        // the date. An end at midnight counts as 1440 and is allowed.
        EXPECT_GE(start, last);
        EXPECT_LE(end, 1440);
        // The length given must be the difference of the two times as printed, in whole minutes,
        // so a reader who subtracts them gets the same figure.
        EXPECT_EQ(g["minutes"], end - start);
        last = end;
    }
    EXPECT_EQ(pair["a"]["state"], "normal");
    EXPECT_EQ(pair["b"]["state"], "white_night");
}

// Without --date the day is the UTC date of the run.
TEST(Sun, TodayIsTheUtcDate)
{
    // Runs with a clock of its own and returns the date column of the answer. run() can't serve
    // here because it holds the time at `sunday`.
    const auto date_at = [](std::time_t now) {
        const char *argv[] = {"zarv", "--sun", "--format=csv", "JJ00", nullptr};
        std::string out, err;
        EXPECT_EQ(zarv::run_command(4, argv, nullptr, Charset::utf8, now, out, err), 0) << err;
        const size_t row = out.find('\n') + 1;
        return out.substr(row + 5, 10);  // after "JJ00,"
    };
    EXPECT_EQ(date_at(sunday), "2026-09-06");
    // The last second of the day and the first of the next, one apart, must give different dates,
    // whatever the local time zone is.
    EXPECT_EQ(date_at(1788739199), "2026-09-06");  // 23:59:59 UTC
    EXPECT_EQ(date_at(1788739200), "2026-09-07");
    EXPECT_EQ(date_at(951782400), "2000-02-29");
    // The first second of the first year allowed. One second earlier is among the refused clocks
    // below.
    EXPECT_EQ(date_at(-2177452800), "1901-01-01");
    // A clock beyond the years the sun is reckoned for asks for --date.
    const char *argv[] = {"zarv", "--sun", "JJ00", nullptr};
    // Midnight at the start of 2100 and the last second of 1900, so each is the nearest second
    // outside the range.
    for (std::time_t now : {std::time_t{4102444800}, std::time_t{-2177452801}}) {
        std::string out, err;
        EXPECT_EQ(zarv::run_command(3, argv, nullptr, Charset::utf8, now, out, err), 2);
        // The first 47 characters are compared, which leaves the wording of the advice after them
        // free to change.
        EXPECT_EQ(err.compare(0, 47, "zarv: today's date is not from 1901 to 2099; gi"), 0) << err;
    }
}

TEST(Sun, OptionsThatDoNotGoWithIt)
{
    // Three kinds of refusal: an option that --sun doesn't combine with, --date without --sun, and
    // a date that is not a real day written as four, two and two digits with nothing after it.
    for (const std::vector<std::string> &words :
         {std::vector<std::string>{"--sun", "--adif"}, {"--sun", "--long-path", "IO91WM"},
          {"--date=2026-12-22", "IO91WM"}, {"--sun", "--date=2026-13-01", "IO91WM"},
          {"--sun", "--date=26-12-22", "IO91WM"}, {"--sun", "--date=2026-12-22x", "IO91WM"}}) {
        SCOPED_TRACE(testing::PrintToString(words));
        const Outcome r = run(words);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.compare(0, 6, "zarv: "), 0);
    }
}

}  // namespace

namespace {

// A reader for Streams that serves its input from a string. It hands over at most `size` bytes and
// removes them, so calls go on where the last one stopped, and an empty string gives 0, the end of
// the input. `context` must point to a std::string that outlives the run, which uses it up.
long feed_text(void *context, char *buffer, unsigned long size)
{
    std::string &text = *static_cast<std::string *>(context);
    const size_t n = std::min(text.size(), static_cast<size_t>(size));
    std::copy_n(text.data(), n, buffer);
    text.erase(0, n);
    return static_cast<long>(n);
}

// A batch answers the sun line by line, as it answers the rest: each line
// the same answer as its words on the command line, its number first.
TEST(Sun, BatchLinesAreTheirCommandLines)
{
    // The first line has two words, which sets what the batch expects of the rest. The second has
    // one, so the batch reports its count, although the same word alone on a command line is a
    // good question. The fourth has an invalid locator, which both ways must report alike.
    const std::vector<std::vector<std::string>> lines = {
        {"IO91WM", "QF56OD"}, {"JJ00AA"}, {"KP20LE", "KP21LE"}, {"SA00AA", "JJ00AA"}};
    std::string input;
    for (const std::vector<std::string> &words : lines)
        input += words[0] + (words.size() > 1 ? " " + words[1] : "") + "\n";
    const char *argv[] = {"zarv", "--batch", "--sun", "--format=json", "--date=2026-06-21", nullptr};
    zarv::Streams streams;
    streams.read = feed_text;
    streams.context = &input;
    // Two of the four lines are in error, so the status is 1, yet every line still gets its
    // answer.
    EXPECT_EQ(zarv::run_command(5, argv, nullptr, Charset::utf8, sunday, streams), 1);
    std::vector<json> answers;
    for (size_t at = 0, lf; (lf = streams.out.find('\n', at)) != std::string::npos; at = lf + 1)
        answers.push_back(json::parse(streams.out.substr(at, lf - at)));
    // The loop below indexes both lists together, so they must be equally long first.
    ASSERT_EQ(answers.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(lines[i]));
        // Lines are counted from 1. The number is what the batch adds to an answer, so it is
        // checked here and then erased, after which the object must equal that of the line's own
        // command.
        EXPECT_EQ(answers[i]["line"], i + 1);
        std::vector<std::string> words = {"--sun", "--format=json", "--date=2026-06-21"};
        words.insert(words.end(), lines[i].begin(), lines[i].end());
        json alone = json::parse(run(words).out);
        answers[i].erase("line");
        // The miscounted line is the one line that differs in kind.
        if (i != 1)
            EXPECT_EQ(answers[i], alone);
        else
            EXPECT_EQ(answers[i]["error"], "expected 2 words, got 1");
    }
}

// The table's highest altitude is the sun's as computed, rounded to the
// minute of arc once: never the data formats' hundredths rounded again,
// which can be a minute off.
TEST(Sun, TheTablesHighestIsTheComputedOneToTheMinute)
{
    int checked = 0, hundredths_differ = 0;
    for (const char *date : {"2026-03-20", "2026-06-21", "2026-09-23", "2026-12-22"})
        for (char field = 'A'; field <= 'R'; field += 3)
            for (char square = '0'; square <= '9'; square += 3)
                for (char sub = 'A'; sub <= 'X'; sub += 5) {
                    // Characters 2, 4 and 6 give the latitude, so field and square move it from
                    // far south to far north in the same subsquare row, and `sub` shifts the
                    // longitude by a few subsquares.
                    const std::string locator = {'J', field, '4', square, sub, 'M'};
                    const Outcome r = run({"--sun", std::string("--date=") + date, locator});
                    ASSERT_EQ(r.status, 0) << locator;
                    const size_t at = r.out.find("Highest   :  ");
                    ASSERT_NE(at, std::string::npos);
                    // The heading searched for is 13 bytes long, so the altitude begins right
                    // behind it. Both numbers must be read, or the comparison would run on zeros.
                    int degrees = 0, minutes = 0;
                    ASSERT_EQ(std::sscanf(r.out.c_str() + at + 13, "%d\xC2\xB0%d'", &degrees,
                                          &minutes),
                              2)
                        << r.out;
                    // The same centre is decoded here and given to the sun's own function, so the
                    // table is held against the unrounded altitude and not against another printed
                    // figure.
                    geo::Area area;
                    ASSERT_TRUE(geo::decode_area(locator.c_str(), area));
                    // atoi stops at the first character that is no digit, so each number ends at
                    // its hyphen: from position 5 of "2026-03-20" it reads 3.
                    const int year = std::atoi(date), month = std::atoi(date + 5),
                              day = std::atoi(date + 8);
                    const double highest =
                        geo::sun_day(year, month, day, area.latitude, area.longitude).max_altitude;
                    // The altitude in whole minutes of arc, rounded once and without its sign,
                    // which is how it is compared with the table's degrees and minutes.
                    const long exact = std::lround(std::fabs(highest) * 60);
                    // The same after a first rounding to hundredths of a degree. The two can part:
                    // 45.006 degrees is 2700.36 minutes and rounds to 2700, but as 45.01 it is
                    // 2700.6 and rounds to 2701.
                    const long twice = std::lround(std::fabs(std::round(highest * 100) / 100) * 60);
                    hundredths_differ += exact != twice;
                    EXPECT_EQ(std::abs(degrees) * 60 + minutes, exact)
                        << locator << " " << date << " " << highest;
                    ++checked;
                }
    // The grid holds days where rounding twice would show another minute.
    EXPECT_GT(hundredths_differ, 0);
    // Four dates, six fields, four squares and five subsquares make 480 runs. The count shows that
    // no step of the loops was cut short.
    EXPECT_EQ(checked, 4 * 6 * 4 * 5);
}

}  // namespace
