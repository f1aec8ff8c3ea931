// A mode of a run's own, answered as a list of named values: every format
// that writes such answers writes them alike, from the list alone, in
// batch and on the command line, with errors and miscounted lines.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/answer/answer.hpp"
#include "cli/format/format.hpp"
#include "cli/run/batch.hpp"
#include "cli/run/modes.hpp"
#include "cli/run/request.hpp"
#include "cli/streams.hpp"

namespace {

using nlohmann::json;

// A mode of the tests: the first locator of a pair, the second's, and the
// distance between them.
constexpr zarv::Property span_names[] = {
    {"a", false, zarv::none()}, {"b", false, zarv::none()}, {"distance", true, zarv::none()}};

int respond_span(zarv::Kind kind, long line, const std::string_view *words,
                 const zarv::Settings &settings, zarv::Sink &out)
{
    zarv::Pair pair;
    zarv::answer_pair(words[0], words[1], zarv::every_length, settings, pair);
    const zarv::Fault fault = zarv::fault_of(pair);
    const zarv::Property fields[] = {
        {"a", false, zarv::input(words[0]), "From"},
        {"b", false, zarv::input(words[1])},
        {"distance", true, fault.error == zarv::Error::none ? zarv::number(pair.distance)
                                                             : zarv::none()}};
    return zarv::respond_fields(kind, line, fields, fault, settings, out);
}

// Built by a lambda called on the spot, so that the mode can be const while the members not set
// here keep their defaults.
const zarv::Mode span_mode = [] {
    zarv::Mode m;
    m.option = "span";
    m.answer = zarv::Answer::fields;
    m.format = &zarv::table_format;
    m.run = zarv::run_request;
    m.respond = respond_span;
    m.fields = span_names;
    m.field_count = std::size(span_names);
    return m;
}();

struct Input {
    std::string text;
    size_t at = 0;
};

// Stands in for reading a stream: each call hands over at most size bytes and moves at forward,
// and 0 tells the caller that the input has ended. As n never exceeds what is left, at cannot pass
// the end of the text, where copy would throw.
long read_input(void *context, char *buffer, unsigned long size)
{
    Input &in = *static_cast<Input *>(context);
    const size_t n = std::min<size_t>(size, in.text.size() - in.at);
    in.text.copy(buffer, n, in.at);
    in.at += n;
    return static_cast<long>(n);
}

struct Outcome {
    std::string out;
    int status;
};

// Batch runs take their lines from input and the others take words. The format given replaces the
// table format that span_mode names.
Outcome run(const zarv::Format &format, bool batch, const std::string &input,
            std::vector<const char *> words = {})
{
    zarv::Settings settings;
    settings.mode = &span_mode;
    settings.format = &format;
    settings.batch = batch;
    settings.words = words;
    // The streams keep a pointer to this object, so it has to live until the run is over.
    Input in{input};
    zarv::Streams streams;
    streams.read = read_input;
    streams.context = &in;
    // The run must come before streams.out is copied, because the output gathers there.
    Outcome r{"", span_mode.run(settings, streams)};
    r.out = streams.out;
    return r;
}

// One good line, one whose second locator is invalid and one that is a word short. The bad lines
// make the status 1 without stopping the lines around them.
const std::string lines = "IO91WM JO40HC\nIO91WM XX\nIO91WM\n";

TEST(FieldsAnswer, CsvHasAHeaderOfTheNamesAndAColumnForEachOnEveryRow)
{
    const Outcome r = run(zarv::csv_format, true, lines);
    EXPECT_EQ(r.status, 1);
    // Each row has the header's five columns whatever went wrong. The last error is quoted because
    // it contains a comma.
    EXPECT_EQ(r.out, "line,a,b,distance_km,error\n"
                     "1,IO91WM,JO40HC,633.8659514499777,\n"
                     "2,IO91WM,XX,,invalid locator\n"
                     "3,,,,\"expected 2 words, got 1\"\n");
}

TEST(FieldsAnswer, JsonLinesHaveTheNamesAsMembers)
{
    const Outcome r = run(zarv::json_format, true, lines);
    EXPECT_EQ(r.status, 1);
    std::vector<json> answers;
    size_t at = 0;
    // Only text ended by a line break is taken as an answer, so a last line without one would
    // leave the count below three.
    for (size_t end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
        answers.push_back(json::parse(r.out.substr(at, end - at)));
    ASSERT_EQ(answers.size(), 3u);
    // Both sides are parsed, so the order of members and the spacing are not tested.
    EXPECT_EQ(answers[0], json::parse(R"({"line":1,"a":"IO91WM","b":"JO40HC",)"
                                      R"("distance_km":633.8659514499777})"));
    EXPECT_EQ(answers[1]["error"], "invalid locator");
    EXPECT_EQ(answers[1]["input"], "XX");
    EXPECT_EQ(answers[2]["error"], "expected 2 words, got 1");
}

TEST(FieldsAnswer, TheTableIsABoxOfNamesAndValues)
{
    const Outcome r = run(zarv::table_format, false, "", {"IO91WM", "JO40HC"});
    EXPECT_EQ(r.status, 0);
    // A label in place of its name, where a value has one; a distance to
    // a tenth, with its unit, as the pair's table writes it.
    const std::string rule(24, '\xCD');
    EXPECT_EQ(r.out, "\n\xC9" + rule + "\xBB\n"
                     "\xBA From        : IO91WM   \xBA\n"
                     "\xBA b           : JO40HC   \xBA\n"
                     "\xBA distance_km : 633.9 km \xBA\n"
                     "\xC8" + rule + "\xBC\n");
    // An error is the table's own line; a word as typed is echoed, never
    // read as the program's glyphs.
    const Outcome bad = run(zarv::table_format, false, "", {"IO91WM", "\xC9X"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "\n\aError in locator >\xC9X<.\n");
}

TEST(FieldsAnswer, AFormatThatWritesNoneIsRefusedForTheMode)
{
    // writes() is asked directly, without a run: the two data formats and the table accept a list
    // of named values, the two map formats do not.
    EXPECT_TRUE(zarv::writes(zarv::json_format, zarv::Answer::fields));
    EXPECT_TRUE(zarv::writes(zarv::csv_format, zarv::Answer::fields));
    EXPECT_TRUE(zarv::writes(zarv::table_format, zarv::Answer::fields));
    EXPECT_FALSE(zarv::writes(zarv::geojson_format, zarv::Answer::fields));
    EXPECT_FALSE(zarv::writes(zarv::kml_format, zarv::Answer::fields));
}

}  // namespace
