// The list of formats: what each writes and the rules it names; a format
// of a name alone, which writes nothing and answers safely; and the map
// formats' quick way with squares, which must give the bytes of their
// general way.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/answer/squares.hpp"
#include "cli/format/format.hpp"
#include "cli/format/map.hpp"
#include "cli/run/options.hpp"
#include "cli/run/modes.hpp"
#include "cli/run/request.hpp"
#include "cli/run/within.hpp"
#include "cli/status.hpp"
#include "cli/streams.hpp"

namespace {

using zarv::Answer;

// A format's rules in their order, to compare whole.
std::vector<bool> flags(const zarv::Rules &r)
{
    return {r.six_only, r.home_six, r.refuse_same, r.blank_line, r.dated, r.usage_on_out, r.batch};
}

const std::vector<bool> data_rules = {false, false, false, false, false, false, true};

TEST(Formats, EachWritesWhatItSetsAndIsFoundByItsName)
{
    const struct {
        const char *name;
        const zarv::Format *format;
        bool place, contact, sun, squares, grid_pairs;
    } cases[] = {
        {"table", &zarv::table_format, true, false, true, true, false},
        {"json", &zarv::json_format, true, true, true, true, true},
        {"csv", &zarv::csv_format, true, true, true, true, true},
        {"geojson", &zarv::geojson_format, true, true, true, true, false},
        {"kml", &zarv::kml_format, true, true, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zarv::find_format(c.name), c.format);
        EXPECT_STREQ(c.format->name, c.name);
        EXPECT_EQ(zarv::writes(*c.format, Answer::place), c.place);
        EXPECT_EQ(zarv::writes(*c.format, Answer::contact), c.contact);
        EXPECT_EQ(zarv::writes(*c.format, Answer::sun), c.sun);
        EXPECT_EQ(zarv::writes(*c.format, Answer::squares), c.squares);
        EXPECT_EQ(zarv::writes_grid_pairs(*c.format), c.grid_pairs);
    }
    EXPECT_EQ(zarv::find_format("xml"), nullptr);
    EXPECT_EQ(zarv::find_format("TABLE"), &zarv::table_format);  // a name, in any case
    EXPECT_EQ(zarv::find_format("GeoJson"), &zarv::geojson_format);
    EXPECT_EQ(zarv::find_format("tables"), nullptr);
    EXPECT_EQ(zarv::find_format(""), nullptr);
}

TEST(Formats, NamesOfThoseThatWriteAnAnswerInTheOrderOfTheList)
{
    EXPECT_EQ(zarv::format_names(), "table, json, csv, geojson, kml");
    EXPECT_EQ(zarv::format_names_writing(Answer::contact), "json, csv, geojson or kml");
    for (Answer answer : {Answer::place, Answer::sun, Answer::squares})
        EXPECT_EQ(zarv::format_names_writing(answer), "table, json, csv, geojson or kml");
}

TEST(Formats, TheTableNamesRulesOfItsOwnAndEveryOtherThoseOfTheDataFormats)
{
    const zarv::Rules &table = zarv::rules_for(zarv::table_format);
    EXPECT_EQ(&table, &zarv::table_format.rules);
    EXPECT_EQ(flags(table), (std::vector<bool>{true, true, true, true, true, true, false}));
    for (const zarv::Format *format :
         {&zarv::json_format, &zarv::csv_format, &zarv::geojson_format, &zarv::kml_format}) {
        SCOPED_TRACE(format->name);
        EXPECT_EQ(&zarv::rules_for(*format), &format->rules);
        EXPECT_EQ(flags(format->rules), data_rules);
    }
}

// A format that sets nothing but its name writes no answer, and every
// hook and every road to it may be taken without harm: nothing is written.
TEST(Formats, AFormatOfANameAloneWritesNothingAndAnswersSafely)
{
    const zarv::Format bare("bare");
    for (Answer answer : {Answer::place, Answer::contact, Answer::sun, Answer::squares})
        EXPECT_FALSE(zarv::writes(bare, answer));
    EXPECT_FALSE(zarv::writes_grid_pairs(bare));
    EXPECT_EQ(flags(bare.rules), data_rules);

    zarv::Settings settings;
    settings.format = &bare;
    std::string text;
    zarv::Sink sink{text};
    const zarv::Station station;
    const zarv::Pair pair;
    const zarv::Position position;
    const zarv::Fault fault;
    const zarv::GridPair grid{};
    const zarv::Contact contact;
    const zarv::SunAnswer sun;
    const zarv::WithinCentre centre;
    const zarv::WithinSquare square;
    bare.begin(zarv::Kind::pair, true, settings, sink);
    bare.coordinates(1, station, settings, sink);
    bare.pair(1, pair, settings, sink);
    bare.position(1, position, settings, sink);
    bare.fault(1, zarv::Kind::pair, fault, settings, sink);
    EXPECT_FALSE(bare.grid_pair(1, grid, settings, sink));
    bare.begin_contacts(settings, sink);
    bare.contact(contact, settings, sink);
    bare.sun(1, zarv::Kind::pair, sun, settings, sink);
    bare.end(true, settings, sink);
    bare.begin_within(centre, settings, sink);
    bare.within(square, settings, sink);
    bare.end_within(centre, 1, settings, sink);
    EXPECT_EQ(text, "");

    // The answers of a run, good and bad, of a place and of the sun.
    const std::string_view good[2] = {"JO40HC", "IO91WM"}, bad[2] = {"xx", "IO91WM"};
    for (bool of_sun : {false, true}) {
        settings.mode = of_sun ? zarv::find_mode("sun") : &zarv::modes.plain();
        settings.sun_date = {2026, 12, 22};
        for (zarv::Kind kind : {zarv::Kind::coordinates, zarv::Kind::pair}) {
            EXPECT_EQ(settings.mode->respond(kind, 1, good, settings, sink), zarv::exit_report);
            EXPECT_EQ(settings.mode->respond(kind, 1, bad, settings, sink), zarv::exit_refused)
                << static_cast<int>(kind);
        }
        EXPECT_EQ(zarv::respond_miscount(zarv::Kind::pair, 2, 3, settings, sink),
                  zarv::exit_refused);
    }
    EXPECT_EQ(text, "");

    // The squares within a distance.
    settings.mode = &zarv::modes.plain();
    settings.within_given = true;
    settings.within = 100;
    settings.words = {"JO40HC"};
    zarv::Streams streams;
    EXPECT_EQ(zarv::run_within(settings, streams), zarv::exit_report);
    EXPECT_EQ(streams.out, "");
}

// --- The map formats' squares, the quick way and the general way ---------

const zarv::MapSyntax *general_syntax;

void general_square(const zarv::WithinSquare &square, const zarv::Settings &settings,
                    zarv::Sink &out)
{
    zarv::map_within(*general_syntax, square, settings, out);
}

struct Outcome {
    std::string out;
    int status;
};

Outcome squares(zarv::Settings settings, const zarv::Format &format)
{
    settings.format = &format;
    zarv::Streams streams;
    const int status = zarv::run_within(settings, streams);
    return {streams.out, status};
}

TEST(MapSquares, TheQuickWayWritesTheBytesOfTheGeneralWay)
{
    const struct {
        const zarv::Format *format;
        const zarv::MapSyntax *syntax;
    } maps[] = {{&zarv::geojson_format, &zarv::geojson_syntax},
                {&zarv::kml_format, &zarv::kml_syntax}};
    const std::vector<std::vector<const char *>> runs = {
        // Squares of four characters, then of every length, from places
        // at the grid's edges and corners, in every unit.
        {"--within=2000", "JO40HC"},
        {"--within=300", "--precision=6", "JO40HC"},
        {"--within=20000", "--precision=2", "IO91WM"},  // the globe, to the antipode
        {"--within=3000", "--precision=2", "AA00AA"},
        {"--within=2", "--precision=6", "--units=mi", "RR99XX"},
        {"--within=10", "--precision=8", "--units=nmi", "KP20LE"},
        {"--within=1", "--precision=10", "JJ00AA"},
        {"--within=5", "--precision=6", "--locate", "--", "89.99", "-179.99"},
        {"--within=0", "--precision=6", "JO40HC"},
        // On a far larger earth, and on one so small that most distances
        // are below what the quick way writes: the general way writes them
        // within the same collection.
        {"--within=4000", "--precision=4", "--earth=100000", "JO40HC"},
        {"--within=0.002", "--precision=2", "--earth=0.001", "JO40HC"},
    };
    for (const auto &map : maps) {
        zarv::Format general = *map.format;
        general.within = general_square;
        general_syntax = map.syntax;
        for (const std::vector<const char *> &words : runs) {
            std::vector<const char *> argv = {"zarv"};
            argv.insert(argv.end(), words.begin(), words.end());
            zarv::Settings settings;
            std::string error;
            ASSERT_TRUE(zarv::read_options(static_cast<int>(argv.size()), argv.data(), settings,
                                           error))
                << error;
            SCOPED_TRACE(std::string(map.format->name) + " " + testing::PrintToString(words));
            const Outcome want = squares(settings, general), got = squares(settings, *map.format);
            ASSERT_EQ(want.status, zarv::exit_report);
            ASSERT_EQ(got.status, want.status);
            ASSERT_GT(want.out.size(), 400u);  // the place and a square at least
            ASSERT_EQ(got.out.size(), want.out.size());
            ASSERT_TRUE(got.out == want.out);
        }
    }
}

}  // namespace
