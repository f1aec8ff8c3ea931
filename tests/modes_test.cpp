// The table of modes: which mode the options ask for, and a format that
// writes only some answers refused for the others before anything runs.
#include <string>

#include <gtest/gtest.h>

#include "cli/format/format.hpp"
#include "cli/run/modes.hpp"
#include "cli/run/options.hpp"

namespace {

// A format that writes a pair and nothing else, as a rotator's would.
void rotator_pair(long, const zarv::Pair &pair, const zarv::Settings &, zarv::Sink &out)
{
    out.text += "P " + std::to_string(pair.bearing_ab) + " 0\n";
}

void rotator_fault(long, zarv::Kind, const zarv::Fault &, const zarv::Settings &, zarv::Sink &) {}

// Built by a lambda called on the spot, so the object can stay const although its hooks are
// assigned one at a time. A hook not assigned here keeps what the constructor gave it, and the
// tests below depend on which ones those are.
const zarv::Format rotator = [] {
    zarv::Format f("rotator");
    f.coordinates = [](long, const zarv::Station &, const zarv::Settings &, zarv::Sink &) {};
    f.pair = rotator_pair;
    f.position = [](long, const zarv::Position &, const zarv::Settings &, zarv::Sink &) {};
    f.fault = rotator_fault;
    return f;
}();

// The refusal of a command line with the rotator as its format.
std::string refusal(std::vector<const char *> words)
{
    // The program name goes first, as in a real argv, so a call with two locators passes a count
    // of 3.
    words.insert(words.begin(), "zarv");
    zarv::Settings settings;
    std::string error;
    // EXPECT rather than ASSERT, since an ASSERT returns nothing and cannot stand in a function
    // that returns a string.
    EXPECT_TRUE(zarv::read_options(static_cast<int>(words.size()), words.data(), settings, error));
    // Replaced only after the options are read, so check_run alone meets the rotator.
    settings.format = &rotator;
    return zarv::check_run(settings);
}

TEST(Modes, AFormatIsRefusedTheAnswersItDoesNotWrite)
{
    // An empty string means the run is accepted.
    EXPECT_EQ(refusal({"IO91WM", "JO40HC"}), "");
    EXPECT_EQ(refusal({"--batch"}), "");
    EXPECT_EQ(refusal({"--sun", "--date=2026-06-21", "IO91WM"}),
              "--sun writes table, json, csv, geojson or kml, not the rotator");
    EXPECT_EQ(refusal({"--within=100", "IO91WM"}),
              "--within writes table, json, csv, geojson or kml, not the rotator");
    EXPECT_EQ(refusal({"--adif"}), "--adif writes the log, json, csv, geojson or kml, not the rotator");
}

// The refusal of a command line as it is given.
std::string refusal_of(std::vector<const char *> words)
{
    words.insert(words.begin(), "zarv");
    zarv::Settings settings;
    std::string error;
    EXPECT_TRUE(zarv::read_options(static_cast<int>(words.size()), words.data(), settings, error));
    return zarv::check_run(settings);
}

TEST(Modes, FeaturesAreRefusedWhereTheRunsKindOfAnswerDrawsNoneOfThem)
{
    // What a map draws is that of the run's kind of answer, fixed by the
    // options or by the count of the words: a kind of another answer of
    // the same mode draws nothing, and is refused naming what it draws.
    const std::string none = "--features names nothing this map draws; it draws ";
    const struct {
        std::vector<const char *> words;
        std::string refusal;
    } cases[] = {
        {{"--features=short_path", "IO91WM"}, none + "square, error"},
        {{"--features=position", "IO91WM"}, none + "square, error"},
        {{"--features=square", "IO91WM"}, ""},
        {{"--features=error", "IO91WM"}, ""},
        {{"--features=centre,position", "IO91WM", "a", "b", "c"}, none + "square, error"},
        {{"--features=position", "IO91WM", "JO40HC"},
         none + "square, centre, short_path, long_path, error"},
        {{"--features=long_path", "IO91WM", "JO40HC"}, ""},
        {{"--features=position", "--from=IO91WM", "JO40HC"},
         none + "square, centre, short_path, long_path, error"},
        {{"--features=short_path", "--locate", "51.5", "-0.1"}, none + "square, position, error"},
        {{"--features=centre", "--locate", "51.5", "-0.1"}, none + "square, position, error"},
        {{"--features=position", "--locate", "51.5", "-0.1"}, ""},
        // A batch's lines decide, but where --locate or --from fixes them.
        {{"--features=centre", "--batch"}, ""},
        {{"--features=greyline", "--batch"},
         none + "square, centre, position, short_path, long_path, error"},
        {{"--features=centre", "--batch", "--locate"}, none + "square, position, error"},
        {{"--features=centre", "--batch", "--from=IO91WM"}, ""},
        // The sun's day at one place, at two, at a position.
        {{"--sun", "--features=greyline", "IO91WM"}, none + "centre, error"},
        {{"--sun", "--features=greyline", "IO91WM", "JO40HC"}, ""},
        {{"--sun", "--features=square", "IO91WM", "JO40HC"}, none + "centre, greyline, error"},
        {{"--sun", "--features=centre", "--locate", "1", "2"}, none + "position, error"},
        {{"--sun", "--features=square", "--batch"}, none + "centre, position, greyline, error"},
        // Words of no answer (the usage text) are held to every kind of
        // the mode's.
        {{"--features=position", "a", "b", "c"}, ""},
        {{"--features=greyline", "a", "b", "c"},
         none + "square, centre, position, short_path, long_path, error"},
    };
    for (const auto &c : cases) {
        std::vector<const char *> words = c.words;
        words.insert(words.begin(), "--format=geojson");
        SCOPED_TRACE(testing::PrintToString(words));
        EXPECT_EQ(refusal_of(words), c.refusal);
        words[0] = "--format=kml";
        EXPECT_EQ(refusal_of(words), c.refusal);
    }
}

TEST(Modes, PrecisionIsRefusedWhereNothingReadsIt)
{
    // --locate gives a locator of its length in every mode that takes a
    // position, --within lists squares of it; nothing else reads it, and
    // it is refused there as --quiet and --date are outside their modes.
    const std::string unread = "--precision is the length of the locator --locate gives, or of "
                               "the squares of --within";
    const struct {
        std::vector<const char *> words;
        std::string refusal;
    } cases[] = {
        {{"--precision=4", "IO91WM"}, unread},
        {{"--precision=10", "--format=json", "IO91WM", "JO40HC"}, unread},
        {{"--precision=6", "--from=IO91WM", "JO40HC"}, unread},
        {{"--precision=4", "--batch"}, unread},
        {{"--precision=4", "--sun", "IO91WM"}, unread},
        {{"--precision=4", "--adif"}, unread},
        {{"--precision=4", "--edi"}, unread},
        {{"--precision=4", "--locate", "1", "2"}, ""},
        {{"--precision=2", "--batch", "--locate"}, ""},
        {{"--precision=8", "--sun", "--locate", "1", "2"}, ""},
        {{"--precision=6", "--within=10", "JO40HC"}, ""},
        {{"--precision=10", "--within=1", "--locate", "1", "2"}, ""},
        {{"--precision=4", "--adif", "--locate"}, "--adif and --locate do not go together"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(refusal_of(c.words), c.refusal);
    }
}

TEST(Modes, TheUnsetHooksOfAFormatDoNothing)
{
    zarv::Settings settings;
    std::string text;
    zarv::Sink sink{text};
    // These go through hooks the rotator never assigned, so each must be callable as well as leave
    // the text empty.
    rotator.begin(zarv::Kind::pair, true, settings, sink);
    rotator.begin_contacts(settings, sink);
    rotator.end(true, settings, sink);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(zarv::writes_grid_pairs(rotator));
    EXPECT_FALSE(zarv::writes(rotator, zarv::Answer::contact, false));
    EXPECT_TRUE(zarv::writes(rotator, zarv::Answer::place, true));
    // The same answer and flag as the line above with the opposite result, so the format decides.
    EXPECT_FALSE(zarv::writes(zarv::table_format, zarv::Answer::place, true));
}

// The table's order decides, not the command line's: "--adif --sun" asks for the sun although
// --adif is given first.
TEST(Modes, TheOptionsAskForTheFirstModeOfTheTable)
{
    const struct {
        std::vector<const char *> words;
        zarv::Answer answer;
    } cases[] = {
        {{}, zarv::Answer::place},
        {{"--batch"}, zarv::Answer::place},
        {{"--sun"}, zarv::Answer::sun},
        {{"--sun", "--batch"}, zarv::Answer::sun},
        {{"--within=5"}, zarv::Answer::squares},
        {{"--adif"}, zarv::Answer::contact},
        {{"--adif", "--sun"}, zarv::Answer::sun},
    };
    for (const auto &c : cases) {
        std::vector<const char *> words = c.words;
        // With no options the count passed is 1, and the answer is still place.
        words.insert(words.begin(), "zarv");
        zarv::Settings settings;
        std::string error;
        ASSERT_TRUE(zarv::read_options(static_cast<int>(words.size()), words.data(), settings,
                                       error));
        EXPECT_EQ(zarv::mode_of(settings).answer, c.answer) << words.size();
    }
}

}  // namespace
