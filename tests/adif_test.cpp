// Logs (--adif): the ADI reader, ADIF's positions, whole logs of the
// shapes loggers write, read in pieces of every size, and random logs
// whose every byte must come back. Distances are checked against
// GeographicLib, the answers in JSON read back by a real parser.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/run/run.hpp"
#include "cli/run/unreadable.hpp"
#include "cli/streams.hpp"
#include "geo/geo.hpp"
#include "text/adif.hpp"

namespace {

using nlohmann::json;
using zarv::AdifPiece;

// A piece as a short word: F:NAME[:TYPE]=DATA (with * where the length
// counted characters, ! where it ran into a tag), H, R, or the fault and
// where in `text` its tag is.
std::string word(const AdifPiece &piece, const char *text)
{
    switch (piece.kind) {
    case AdifPiece::field:
        return "F:" + std::string(piece.name) +
               (piece.type.empty() ? "" : ":" + std::string(piece.type)) + "=" +
               std::string(piece.data) + (piece.by_characters ? "*" : "") +
               (piece.cut_at_tag ? "!" : "") + " ";
    case AdifPiece::end_of_header:
        return "H ";
    case AdifPiece::end_of_record:
        return "R ";
    case AdifPiece::none:
        return "";
    case AdifPiece::more:
        return "more?";
    case AdifPiece::unreadable:
        break;
    }
    static const char *const names[] = {"unclosed", "bad_length", "past_end"};
    return names[piece.fault] + ("@" + std::to_string(piece.tag - text));
}

// Every piece of `text`, read as a whole, as words.
std::string pieces(const std::string &text, bool lenient = false)
{
    std::string got;
    const char *p = text.data(), *end = p + text.size();
    while (true) {
        AdifPiece piece;
        zarv::next_adif_piece(p, end, true, lenient, piece);
        got += word(piece, text.data());
        if (piece.kind == AdifPiece::none || piece.kind == AdifPiece::more ||
            piece.kind == AdifPiece::unreadable)
            return got;
        p = piece.end;
    }
}

TEST(AdifReader, PiecesOfTheText)
{
    struct Case {
        std::string text, want;
        bool lenient;
    };
    const Case cases[] = {
        {"<CALL:4>W1AW <eor>", "F:CALL=W1AW R ", false},
        {"<call:4:s>W1AW<QSO_DATE:8:D>20261222<EoR>", "F:call:s=W1AW F:QSO_DATE:D=20261222 R ", false},
        {"text <EOH>\n<COMMENT:0><EOR>", "H F:COMMENT= R ", false},
        {"<CALL:04>W1AWX", "F:CALL=W1AW ", false},
        // An end with a length is still the end it names.
        {"<CALL:1>A<EOR:0><eoh:1>x<C:1>y", "F:CALL=A R H F:C=y ", false},
        // The length holds whatever its data is, tags included...
        {"<COMMENT:9><EOR>abcd<EOR>", "F:COMMENT=<EOR>abcd R ", false},
        {"<C:12>ab<CALL:4>W1AW<EOR>", "F:C=ab<CALL:4>W1 R ", false},
        // ... but a length that ends inside a tag is miscounted: the data
        // ends before the tag, which is read as one (any tag: an end, or
        // a field, with a type or none, cut anywhere up to its '>').
        {"<distance:5:n>\n<eor>\n<CALL:4>W1AW<eor>", "F:distance:n=\n! R F:CALL=W1AW R ", false},
        {"<C:4>ab<EOR>", "F:C=ab! R ", false},
        {"<C:6>ab<eoh>", "F:C=ab! H ", false},
        {"<C:3>a<EOR:0>", "F:C=a! R ", false},
        {"<C:6>ab<CALL:4>W1AW<EOR>", "F:C=ab! F:CALL=W1AW R ", false},
        {"<C:10>ab<CALL:4:S>W1AW<EOR>", "F:C=ab! F:CALL:S=W1AW R ", false},
        {"<C:3><A:1>x", "F:C=! F:A=x ", false},
        {"hdr <P:6>ab<C:1>x<EOH>", "F:P=ab! F:C=x H ", true},
        // What only looks like a tag is data, cut or not.
        {"<C:3>a<b>c<EOR>", "F:C=a<b R ", false},
        {"<C:4>1<3 you<EOR>", "F:C=1<3  R ", false},
        {"<C:4>a<EORb>", "F:C=a<EO ", false},
        {"<C:5>a<B:x>c", "F:C=a<B:x ", false},
        {"<C:3>a<EOR", "F:C=a<E ", false},
        // The tag's data may run on past the end: the tag is then what
        // cannot be read on from.
        {"<C:4>ab<D:9>x", "F:C=ab! past_end@7", false},
        // A '<' that opens no tag is text, and so is a tag of another name.
        {"a < b <3 you <> <foo> <,x:1>y <C:1>z<EOR>", "F:C=z R ", false},
        {"<APP_LOGGER_RATING:1:N>5", "F:APP_LOGGER_RATING:N=5 ", false},
        {"<CALL:4:>W1AW", "F:CALL=W1AW ", false},
        // What cannot be read on from.
        {"<CALL:4>W1AW <BAND:3 20m <EOR>", "F:CALL=W1AW unclosed@13", false},
        {"<CALL:x>W1AW", "bad_length@0", false},
        {"<CALL:4x>W1AW", "bad_length@0", false},
        {"<CALL:>W1AW", "bad_length@0", false},
        {"<CALL:9>W1AW", "past_end@0", false},
        {"<CALL:99999999999999999999999999>W1AW", "past_end@0", false},
        {"<CALL", "unclosed@0", false},
        {"<CALL:4", "unclosed@0", false},
        {"x <", "", false},
        // A header's free text may hold what is no tag.
        {"made by <http://example.org> <CALL:x> <ADIF_VER:5>3.1.4<EOH>",
         "F:ADIF_VER=3.1.4 H ", true},
        {"header <CALL:99>W1AW", "past_end@7", true},
        // Lengths in characters, where bytes would cut one.
        {"<COMMENT:5>Gr\xC3\xBC\xC3\x9F" "e <EOR>", "F:COMMENT=Gr\xC3\xBC\xC3\x9F" "e* R ", false},
        {"<COMMENT:7>Gr\xC3\xBC\xC3\x9F" "e <EOR>", "F:COMMENT=Gr\xC3\xBC\xC3\x9F" "e R ", false},
        {"<COMMENT:4>Gr\xC3\xBC<EOR>", "F:COMMENT=Gr\xC3\xBC R ", false},
        {"<COMMENT:3>Gr\xC3\xBC<EOR>", "F:COMMENT=Gr\xC3\xBC* R ", false},
        // ... but not where characters would take in the next tag, nor
        // where what is cut is no character.
        {"<C:3>\xC3\xA9\xC3\xA9<EOR>", "F:C=\xC3\xA9\xC3 R ", false},
        {"<C:3>Gr\xC3<EOR>", "F:C=Gr\xC3 R ", false},
        {"<C:2>a\xC3", "F:C=a\xC3 ", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pieces(c.text, c.lenient), c.want);
    }
}

// Read with the text cut short anywhere, the first piece is the one the
// whole text has, or a call for more; never another piece or a fault.
TEST(AdifReader, TextCutShortAsksForMore)
{
    const std::string texts[] = {
        "<CALL:4>W1AW <eor>",
        "free <http://x> text <ADIF_VER:5>3.1.4 <EOH>",
        "<COMMENT:9><EOR>abcd<EOR>",
        "<COMMENT:5>Gr\xC3\xBC\xC3\x9F" "e <EOR>",
        "<C:3>\xC3\xA9\xC3\xA9<EOR>",
        "<QSO_DATE:8:D>20261222 <CALL:4W1AW <EOR>",
        "<distance:5:n>\n<eor>\n",
        "<C:10>ab<CALL:4:S>W1AW<EOR>",
        "<C:3>a<b>c<EOR>",
    };
    for (const std::string &text : texts)
        for (bool lenient : {false, true}) {
            AdifPiece whole;
            const char *begin = text.data();
            zarv::next_adif_piece(begin, begin + text.size(), true, lenient, whole);
            for (size_t cut = 0; cut <= text.size(); ++cut) {
                SCOPED_TRACE(text + " cut at " + std::to_string(cut));
                AdifPiece part;
                zarv::next_adif_piece(begin, begin + cut, false, lenient, part);
                if (part.kind == AdifPiece::more) {
                    EXPECT_GE(part.tag, begin);
                    EXPECT_LE(part.tag, begin + cut);
                    continue;
                }
                EXPECT_EQ(part.kind, whole.kind);
                EXPECT_EQ(part.tag, whole.tag);
                EXPECT_EQ(part.end, whole.end);
                EXPECT_EQ(part.data, whole.data);
            }
        }
}

// Every piece of `text` as pieces() words them, read as a log is: the
// text given `step` bytes more at a time, each look after `more` going on
// from where the last stopped.
std::string pieces_as_they_come(const std::string &text, size_t step, bool lenient)
{
    std::string got;
    zarv::AdifResume resume;
    const char *begin = text.data();
    for (size_t at = 0, given = 0;;) {
        given = std::min(given + step, text.size());
        const bool at_end = given == text.size();
        AdifPiece piece;
        zarv::next_adif_piece(begin + at, begin + given, at_end, lenient, piece, &resume);
        if (piece.kind == AdifPiece::more && !at_end) {
            at = static_cast<size_t>(piece.tag - begin);
            continue;
        }
        got += word(piece, begin);
        if (piece.kind == AdifPiece::none || piece.kind == AdifPiece::more ||
            piece.kind == AdifPiece::unreadable)
            return got;
        at = static_cast<size_t>(piece.end - begin);
    }
}

// However the text comes, a look that goes on from where the last stopped
// finds what one look at the whole text finds: in every stage a piece may
// be cut short in (its name, its length and type, its data, its data
// counted as characters) and in those that turn out to be text.
TEST(AdifReader, LooksGoOnFromWhereTheLastStopped)
{
    const std::pair<std::string, bool> texts[] = {
        {"<CALL:4>W1AW <eor>", false},
        {"<call:4:s>W1AW<QSO_DATE:8:D>20261222<EoR>", false},
        {"<CALL:1>A<EOR:0><eoh:1>x<C:1>y", false},
        {"<COMMENT:9><EOR>abcd<EOR>", false},
        {"a < b <3 you <> <foo> <,x:1>y <C:1>z<EOR>", false},
        {"<CALL:0004>W1AWX <C:000000000000000000000000000001>y", false},
        {"<CALL:4>W1AW <BAND:3 20m <EOR>", false},
        {"<CALL:4x>W1AW", false},
        {"<CALL:9>W1AW", false},
        {"<CALL:99999999999999999999999999>W1AW", false},
        {"<CALL:4>W1AW <CALLSIGN_OF_A_LONG_NAME", false},
        {"<CALL:4>W1AW <COMMENT:12:S", false},
        {"made by <http://example.org> <CALL:x> <ADIF_VER:5>3.1.4<EOH>", true},
        {"header <CALL:99>W1AW", true},
        {"header <A:1 <B:2 <CALL:1>x<EOH>", true},
        {"<COMMENT:5>Gr\xC3\xBC\xC3\x9F" "e <EOR>", false},
        {"<COMMENT:3>Gr\xC3\xBC<EOR>", false},
        {"<C:7>\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9<EOR>", false},
        {"<C:3>\xC3\xA9\xC3\xA9<EOR>", false},
        {"<C:3>a\xE2\x82", false},
        {"<C:2>a\xC3", false},
        {"<distance:5:n>\n<eor>\n<CALL:4>W1AW<eor>", false},
        {"<C:10>ab<CALL:4:S>W1AW<EOR>", false},
        {"<C:3>a<APP_A_LONG_NAME_OF_A_FIELD_CUT_SHORT:1>x<EOR>", false},
        {"<C:3>a<APP_A_LONG_NAME_OF_A_FIELD_BUT_NO_TAG x<EOR>", false},
        {"hdr <P:6>ab<C:1>x<EOH>", true},
    };
    for (const auto &[text, lenient] : texts)
        for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{64}}) {
            SCOPED_TRACE(text + " in steps of " + std::to_string(step));
            EXPECT_EQ(pieces_as_they_come(text, step, lenient), pieces(text, lenient));
        }
}

TEST(AdifReader, NumbersAreAdifsNumber)
{
    for (const char *number : {"0", "634", "-634", "634.5", ".5", "5.", "-.5", "-5.", "007",
                               "-0.0", "1234567890.0987654321"})
        EXPECT_TRUE(zarv::is_adif_number(number)) << number;
    for (const char *other : {"", "-", ".", "-.", "+5", "1e3", "1.2.3", "--5", "5-", " 5", "5 ",
                              "6,34", "0x10", "5km", "\xD9\xA1"})
        EXPECT_FALSE(zarv::is_adif_number(other)) << other;
}

TEST(AdifReader, LocationsAreReadExactly)
{
    struct Case {
        const char *text;
        bool latitude;
        double want;
    };
    // The decimals below are the exact values, or start them for more
    // digits than a double holds.
    const Case good[] = {
        {"N051 30.900", true, 51.515},
        {"W000 07.500", false, -0.125},
        {"E012 34.567", false, 12.57611666666666666666667},
        {"S033 52.000", true, -33.86666666666666666666667},
        {"n090 00.000", true, 90},
        {"E180 00.000", false, 180},
        {"w180 00.000", false, -180},
        {"N000 00.001", true, 0.00001666666666666666666667},
    };
    for (const Case &c : good) {
        SCOPED_TRACE(c.text);
        double got = 99;
        ASSERT_TRUE(zarv::read_adif_location(c.text, c.latitude, got));
        EXPECT_EQ(got, c.want);
    }
    double zero = 1;
    ASSERT_TRUE(zarv::read_adif_location("S000 00.000", true, zero));
    EXPECT_FALSE(std::signbit(zero));

    const Case bad[] = {
        {"N090 00.001", true, 0}, {"N091 00.000", true, 0},  {"E180 00.001", false, 0},
        {"E051 30.900", true, 0}, {"N051 30.900", false, 0}, {"N051 60.000", true, 0},
        {"N51 30.900", true, 0},  {"N051 30.90", true, 0},   {"N051 30,900", true, 0},
        {"X051 30.900", true, 0}, {"N051  30.90", true, 0},  {"N051 30.900 ", true, 0},
        {"", true, 0},            {"51.515", true, 0},       {"N0-1 30.900", true, 0},
    };
    for (const Case &c : bad) {
        double got = 7;
        EXPECT_FALSE(zarv::read_adif_location(c.text, c.latitude, got)) << c.text;
        EXPECT_EQ(got, 7) << c.text;
    }
}

// What an input's first bytes tell, looked at whole and in every split
// into two pieces, and byte by byte: the same, decided once enough bytes
// are seen or the input ends, and not before.
TEST(FirstBytes, UnreadableInputIsKnownByItsFirstBytes)
{
    using zarv::Unreadable;
    struct Case {
        std::string bytes;
        Unreadable what;
        size_t decided_at;  // how many bytes decide it, short of the end
    };
    const size_t at_end = std::string::npos;
    const std::string blanks(zarv::most_leading_blanks, ' ');
    const Case cases[] = {
        // UTF-16's marks, and UTF-16 without one: a NUL every other byte.
        {std::string("\xFF\xFE<\0C\0", 6), Unreadable::utf16, 3},
        {std::string("\xFE\xFF\0<\0C", 6), Unreadable::utf16, 2},
        {std::string("\xFF\xFE", 2), Unreadable::utf16, at_end},
        {std::string("<\0C\0A\0L\0L\0", 10), Unreadable::utf16le, 8},
        {std::string("\0<\0C\0A\0L\0L", 10), Unreadable::utf16be, 8},
        {std::string("<\0", 2), Unreadable::utf16le, at_end},
        {std::string("\0<\0", 3), Unreadable::utf16be, at_end},
        {std::string("<\0\0", 3), Unreadable::utf16le, at_end},
        // UTF-32's marks, the little-endian one alone too; and UTF-32
        // without one: three NULs of every four bytes.
        {std::string("\xFF\xFE\0\0<\0\0\0C\0\0\0", 12), Unreadable::utf32, 8},
        {std::string("\xFF\xFE\0\0", 4), Unreadable::utf32, at_end},
        {std::string("\0\0\xFE\xFF\0\0\0<", 8), Unreadable::utf32, 4},
        {std::string("<\0\0\0C\0\0\0A\0\0\0", 12), Unreadable::utf32le, 8},
        {std::string("\0\0\0<\0\0\0C\0\0\0A", 12), Unreadable::utf32be, 8},
        {std::string("<\0\0\0", 4), Unreadable::utf32le, at_end},
        {std::string("\0\0\0<\0", 5), Unreadable::utf32be, at_end},
        // UTF-16 with a mark whose first character is NUL begins as
        // UTF-32's mark: the unit after it, none of UTF-32's, or less
        // than one, tells. A UTF-32 mark cut off is none.
        {std::string("\xFF\xFE\0\0<\0C\0", 8), Unreadable::utf16, 8},
        {std::string("\xFF\xFE\0\0<\0", 6), Unreadable::utf16, at_end},
        {std::string("\xFF\xFE\0<", 4), Unreadable::utf16, 4},
        {std::string("\0\0\xFE", 3), Unreadable::utf16le, at_end},
        {std::string("\0\0\xFE\0\0\0<\0", 8), Unreadable::utf16le, 8},
        // NULs alone, and NULs elsewhere, are not UTF-16.
        {std::string(8, '\0'), Unreadable::none, at_end},
        {std::string("<C\0\0", 4), Unreadable::none, 2},
        {"\xFF", Unreadable::none, at_end},
        // ADX, after a UTF-8 mark and blanks, in any case.
        {"<?xml version=\"1.0\"?>", Unreadable::adx, 5},
        {"<ADX><HEADER>", Unreadable::adx, 5},
        {"\xEF\xBB\xBF \r\n\t<?XML", Unreadable::adx, 12},
        {"\n\n<adx>", Unreadable::adx, 7},
        {blanks + "<ADX>", Unreadable::adx, blanks.size() + 5},
        // ... but not after more blanks than are looked past, nor after a
        // mark cut off, nor another word.
        {blanks + " <ADX>", Unreadable::none, blanks.size() + 1},
        {"\xEF\xBB<ADX>", Unreadable::none, 3},
        {"x<?xml", Unreadable::none, 2},
        {"<ADIF_VER:5>3.1.4", Unreadable::none, 4},
        {"<ADX", Unreadable::none, at_end},
        {"<ADX ", Unreadable::none, 5},
        {"<?xm", Unreadable::none, at_end},
        // Logs, and what only the reading of a log names.
        {"<CALL:4>W1AW<EOR>", Unreadable::none, 2},
        {"\xEF\xBB\xBF<CALL:4>W1AW<EOR>", Unreadable::none, 5},
        {"call,gridsquare\n", Unreadable::none, 2},
        {"", Unreadable::none, at_end},
        {" ", Unreadable::none, at_end},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        bool decided = false;
        EXPECT_EQ(zarv::unreadable_input(c.bytes.data(), c.bytes.size(), true, decided), c.what);
        EXPECT_TRUE(decided);
        for (size_t cut = 0; cut < c.bytes.size(); ++cut) {
            const Unreadable early = zarv::unreadable_input(c.bytes.data(), cut, false, decided);
            EXPECT_EQ(decided, cut >= c.decided_at) << cut;
            if (decided) {
                EXPECT_EQ(early, c.what) << cut;
            }
            // In two pieces, the first of `cut` bytes.
            zarv::FirstBytes first;
            zarv::look_at(first, c.bytes.data(), cut, false);
            zarv::look_at(first, c.bytes.data() + cut, c.bytes.size() - cut, true);
            EXPECT_TRUE(first.decided);
            EXPECT_EQ(first.what, c.what) << cut;
        }
        zarv::FirstBytes first;
        for (size_t i = 0; i < c.bytes.size() && !first.decided; ++i)
            zarv::look_at(first, c.bytes.data() + i, 1, false);
        zarv::look_at(first, nullptr, 0, true);
        EXPECT_EQ(first.what, c.what);
    }
    EXPECT_EQ(zarv::unreadable_message(Unreadable::none), nullptr);
    EXPECT_EQ(std::string(zarv::unreadable_message(Unreadable::adx)),
              "ADX is not read; export the log as ADI");
}

struct Outcome {
    std::string out, err;
    int status = -1;
};

// Standard input read in pieces of `piece` bytes.
struct Feed {
    const std::string &text;
    size_t at = 0, piece = 1 << 16;
};

long feed(void *context, char *buffer, unsigned long size)
{
    Feed &f = *static_cast<Feed *>(context);
    const size_t n = std::min({static_cast<size_t>(size), f.piece, f.text.size() - f.at});
    std::copy_n(f.text.data() + f.at, n, buffer);
    f.at += n;
    return static_cast<long>(n);
}

Outcome run(const std::vector<std::string> &words, const std::string &input,
            size_t piece = 1 << 16, const char *ownzarv = "jo40hc")
{
    std::vector<const char *> argv{"zarv"};
    for (const std::string &w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    Feed f{input, 0, piece};
    zarv::Streams streams;
    streams.read = feed;
    streams.context = &f;
    Outcome r;
    r.status = zarv::run_command(static_cast<int>(argv.size()) - 1, argv.data(), ownzarv,
                                 zarv::Charset::utf8, 0, streams);
    r.out = streams.out;
    r.err = streams.err;
    return r;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string adif_dir = ZARV_ADIF_DIR;

// The line that sums up a run of the log written back, and of a data
// format: the records read are the sum of the others.
std::string log_summary(long added, long kept, long replaced, long unplaced, long refused)
{
    const auto n = [](long count) { return std::to_string(count); };
    return "zarv: records: " + n(added + kept + replaced + unplaced + refused) + " read, " +
           n(added) + " DISTANCE added, " + n(kept) + " kept, " + n(replaced) + " replaced, " +
           n(unplaced) + " without a place, " + n(refused) + " refused\n";
}

std::string answers_summary(long answered, long unplaced, long refused)
{
    const auto n = [](long count) { return std::to_string(count); };
    return "zarv: records: " + n(answered + unplaced + refused) + " read, " + n(answered) +
           " answered, " + n(unplaced) + " without a place, " + n(refused) + " refused\n";
}

// Whether two answers are the same text but for the last digits of their
// numbers (a relative 1e-15), as the C libraries of two platforms may give
// them; the same bytes where both are from one.
bool same_answers(const std::string &got, const std::string &want)
{
#ifndef _WIN32
    return got == want;
#else
    const auto number_at = [](const std::string &s, size_t i) {
        return i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) ||
                                (s[i] == '-' && i + 1 < s.size() &&
                                 std::isdigit(static_cast<unsigned char>(s[i + 1]))));
    };
    size_t i = 0, j = 0;
    while (i < got.size() && j < want.size()) {
        if (number_at(got, i) && number_at(want, j) && (i == 0 || !std::isalnum(static_cast<unsigned char>(got[i - 1])))) {
            char *end_got, *end_want;
            const double a = std::strtod(got.c_str() + i, &end_got);
            const double b = std::strtod(want.c_str() + j, &end_want);
            if (std::fabs(a - b) > 1e-15 * std::fabs(b))
                return false;
            i = static_cast<size_t>(end_got - got.c_str());
            j = static_cast<size_t>(end_want - want.c_str());
            continue;
        }
        if (got[i++] != want[j++])
            return false;
    }
    return i == got.size() && j == want.size();
#endif
}

// Logs as loggers write them: a header of free text and CR LF, names in
// lower case with types, no header and no final <EOR>, and logs with
// trouble in them. The same answers, whatever pieces the log comes in,
// and the same line that sums them up.
TEST(AdifLog, FixturesGiveTheirExactOutput)
{
    struct Case {
        std::vector<std::string> words;
        const char *log, *want;
        int status;
        std::string err, summary;
    };
    // A station with no place is no fault, and not named: the summary
    // counts it.
    const std::string troubles =
        "zarv: record 1 (line 3): invalid GRIDSQUARE 'JN58ZZ'\n"
        "zarv: record 3 (line 5): VUCC_GRIDS 'FN31,FN55' are not adjacent\n"
        "zarv: record 4 (line 6): LAT without LON\n"
        "zarv: record 5 (line 7): invalid ANT_PATH 'X'\n"
        "zarv: line 8: a field's length counts characters, not bytes; so it is read here "
        "and wherever bytes would cut a character\n";
    const Case cases[] = {
        {{"--adif"}, "header-crlf.adi", "header-crlf.out", 0, "", log_summary(2, 1, 0, 0, 0)},
        {{"--adif=fill"}, "header-crlf.adi", "header-crlf.out", 0, "", log_summary(2, 1, 0, 0, 0)},
        {{"--adif=replace"}, "header-crlf.adi", "header-crlf.replace.out", 0, "",
         log_summary(2, 0, 1, 0, 0)},
        // An empty DISTANCE is none: it is added to, not kept.
        {{"--adif"}, "lower-case-types.adi", "lower-case-types.out", 0, "",
         log_summary(2, 0, 0, 0, 0)},
        {{"--adif", "--from=IO91WM"}, "no-header.adi", "no-header.out", 0, "",
         log_summary(5, 0, 0, 0, 0)},
        {{"--adif"}, "troubles.adi", "troubles.out", 1,
         troubles + "zarv: line 9: a field whose data runs past the end of the input; "
                    "the rest of the log is written back as it is\n",
         log_summary(1, 0, 0, 1, 4)},
        // Record 4 has no station: status 0, as for a log written back.
        {{"--adif", "--format=csv"}, "no-header.adi", "no-header.csv", 0, "",
         answers_summary(4, 1, 0)},
        {{"--adif", "--format=json", "--units=mi", "--from=-"}, "lower-case-types.adi",
         "lower-case-types.jsonl", 0, "", answers_summary(2, 0, 0)},
        {{"--format=json", "--from=-", "--adif"}, "troubles.adi", "troubles.jsonl", 1,
         "zarv: line 8: a field's length counts characters, not bytes; so it is read here "
         "and wherever bytes would cut a character\n"
         "zarv: line 9: a field whose data runs past the end of the input; "
         "the rest of the log is not read\n",
         answers_summary(2, 0, 4)},
        // The score: its messages, summary and status are those of the
        // data formats, and a refused record is no contact. A band in any
        // case is one, and one whose length takes in the line end after
        // it too; a duplicate works its squares, and a contact with no
        // station works its own.
        {{"--adif", "--score", "--format=csv"}, "troubles.adi", "troubles.score.csv", 1,
         troubles + "zarv: line 9: a field whose data runs past the end of the input; "
                    "the rest of the log is not read\n",
         answers_summary(1, 1, 4)},
        {{"--adif", "--score", "--format=csv"}, "score-bands.adi", "score-bands.score.csv", 0, "",
         answers_summary(5, 1, 0)},
        {{"--adif", "--score"}, "score-bands.adi", "score-bands.score.txt", 0, "",
         answers_summary(5, 1, 0)},
    };
    for (const Case &c : cases) {
        const std::string log = read_file(adif_dir + "/" + c.log);
        const std::string want = read_file(adif_dir + "/" + c.want);
        for (size_t piece : {size_t{1}, size_t{7}, size_t{1} << 16}) {
            SCOPED_TRACE(testing::PrintToString(c.words) + " < " + c.log + " in pieces of " +
                         std::to_string(piece));
            const Outcome r = run(c.words, log, piece);
            // The log written back is the same bytes everywhere.
            if (std::string(c.want).find(".csv") != std::string::npos ||
                std::string(c.want).find(".jsonl") != std::string::npos)
                EXPECT_TRUE(same_answers(r.out, want)) << r.out;
            else
                EXPECT_EQ(r.out, want);
            EXPECT_EQ(r.err, c.err + c.summary);
            EXPECT_EQ(r.status, c.status);
            // --quiet drops the summary alone.
            std::vector<std::string> quiet = c.words;
            quiet.push_back("--quiet");
            const Outcome q = run(quiet, log, piece);
            EXPECT_EQ(q.out, r.out);
            EXPECT_EQ(q.err, c.err);
            EXPECT_EQ(q.status, c.status);
        }
    }
}

// Text of one byte a character as UTF-32, each byte a unit of four, the
// least first or the most; after its byte-order mark where it has one.
std::string utf32_of(const std::string &text, bool big, bool marked)
{
    std::string wide;
    const auto unit = [&](unsigned long c) {
        for (int i = 0; i < 4; ++i)
            wide += static_cast<char>((c >> (8 * (big ? 3 - i : i))) & 0xFF);
    };
    if (marked)
        unit(0xFEFF);
    for (char c : text)
        unit(static_cast<unsigned char>(c));
    return wide;
}

// Input that is no ADI log is named in one line, with status 1 and no
// summary: UTF-16 (as PowerShell saves a log), UTF-32, ADX, and whatever holds no
// record (a CSV, an empty file, a header alone). The log written back is
// the input byte for byte, so that rewriting a file in place loses
// nothing; a data format gives its empty answer. The same in any pieces.
TEST(AdifLog, InputThatIsNoLogIsNamed)
{
    const std::string utf16 = "zarv: UTF-16 text is not read; convert it to UTF-8 first, e.g. ";
    const std::string utf32 = "zarv: UTF-32 text is not read; convert it to UTF-8 first, e.g. ";
    const std::string none = "zarv: no record found; an ADI log's records are "
                             "<NAME:LENGTH>DATA fields ended by <EOR>\n";
    const std::string ft8 = read_file(adif_dir + "/ft8.adi");
    struct Case {
        std::string name, input, err;
    };
    const Case cases[] = {
        {"ft8.utf16.adi", read_file(adif_dir + "/ft8.utf16.adi"),
         utf16 + "iconv -f UTF-16 -t UTF-8\n"},
        {"ft8.utf16be-bom.adi", read_file(adif_dir + "/ft8.utf16be-bom.adi"),
         utf16 + "iconv -f UTF-16 -t UTF-8\n"},
        {"ft8.utf16le.adi", read_file(adif_dir + "/ft8.utf16le.adi"),
         utf16 + "iconv -f UTF-16LE -t UTF-8\n"},
        {"ft8.utf16be.adi", read_file(adif_dir + "/ft8.utf16be.adi"),
         utf16 + "iconv -f UTF-16BE -t UTF-8\n"},
        {"UTF-32 with a mark", utf32_of(ft8, false, true), utf32 + "iconv -f UTF-32 -t UTF-8\n"},
        {"UTF-32BE with a mark", utf32_of(ft8, true, true), utf32 + "iconv -f UTF-32 -t UTF-8\n"},
        {"UTF-32LE", utf32_of(ft8, false, false), utf32 + "iconv -f UTF-32LE -t UTF-8\n"},
        {"UTF-32BE", utf32_of(ft8, true, false), utf32 + "iconv -f UTF-32BE -t UTF-8\n"},
        {"ft8.adx", read_file(adif_dir + "/ft8.adx"),
         "zarv: ADX is not read; export the log as ADI\n"},
        {"ADX with a mark and blanks", "\xEF\xBB\xBF\r\n  <ADX><HEADER></HEADER></ADX>\r\n",
         "zarv: ADX is not read; export the log as ADI\n"},
        {"CSV", "CALL,QSO_DATE,TIME_ON,BAND,MODE,GRIDSQUARE\nDL1AB,20261222,1800,20m,FT8,JO40\n",
         none},
        {"empty", "", none},
        {"blank lines", "\r\n\r\n", none},
        {"a header alone", "WSJT-X ADIF Export\n<ADIF_VER:5>3.1.4\n<EOH>\n", none},
        // A header field whose length counts characters is not said of
        // input that holds no record: that is no log, and named so alone.
        {"a header alone, counted in characters", "<PROGRAMID:1>\xC3\xA9<EOH>\n", none},
        {"<EOR>s of no fields", "<EOH>\n<EOR>\n<eor>\n", none},
    };
    for (const Case &c : cases)
        for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 16}) {
            SCOPED_TRACE(c.name + " in pieces of " + std::to_string(piece));
            for (const char *quiet : {"--adif", "--quiet"}) {
                const Outcome back = run({"--adif", quiet, "--from=IO91WM"}, c.input, piece);
                EXPECT_EQ(back.out, c.input);
                EXPECT_EQ(back.err, c.err);
                EXPECT_EQ(back.status, 1);
            }
            const Outcome j = run({"--adif", "--format=json"}, c.input, piece);
            EXPECT_EQ(j.out, "");
            EXPECT_EQ(j.err, c.err);
            EXPECT_EQ(j.status, 1);
            const Outcome csv = run({"--adif", "--format=csv"}, c.input, piece);
            EXPECT_EQ(csv.out.compare(0, 12, "record,line,"), 0) << csv.out;
            EXPECT_EQ(csv.out.find('\n'), csv.out.size() - 1) << csv.out;
            EXPECT_EQ(csv.err, c.err);
            EXPECT_EQ(csv.status, 1);
        }
    // The same log in UTF-8 is read.
    EXPECT_EQ(run({"--adif"}, read_file(adif_dir + "/ft8.adi")).status, 0);
    EXPECT_EQ(run({"--adif", "--from=IO91WM"}, "\xEF\xBB\xBF<CALL:4>W1AW<GRIDSQUARE:4>FN31<EOR>\n").err,
              log_summary(1, 0, 0, 0, 0));
    // A fault before any record is named as such, and the summary follows.
    const Outcome fault = run({"--adif"}, "<CALL:x>W1AW");
    EXPECT_EQ(fault.err, "zarv: line 1: a field whose length is not a number; the rest of the "
                         "log is written back as it is\n" +
                             log_summary(0, 0, 0, 0, 0));
    EXPECT_EQ(fault.status, 1);
    // Once the log is read as one, a header field counted in characters
    // is said, at its line, before what the records say.
    const std::string characters = "zarv: line 1: a field's length counts characters, not "
                                   "bytes; so it is read here and wherever bytes would cut a "
                                   "character\n";
    const std::pair<std::string, std::string> read_as_logs[] = {
        {"<PROGRAMID:1>\xC3\xA9<EOH>\n<CALL:4>W1AW<GRIDSQUARE:4>JJ0X<EOR>\n",
         characters + "zarv: record 1 (line 2): invalid GRIDSQUARE 'JJ0X'\n" +
             log_summary(0, 0, 0, 0, 1)},
        {"<PROGRAMID:1>\xC3\xA9<EOH>\n<CALL:x>W1AW",
         characters + "zarv: line 2: a field whose length is not a number; the rest of the "
                      "log is written back as it is\n" +
             log_summary(0, 0, 0, 0, 0)},
    };
    for (const auto &[input, err] : read_as_logs)
        for (size_t piece : {size_t{1}, size_t{1} << 16}) {
            SCOPED_TRACE(input + " in pieces of " + std::to_string(piece));
            const Outcome r = run({"--adif", "--from=IO91WM"}, input, piece);
            EXPECT_EQ(r.out, input);
            EXPECT_EQ(r.err, err);
            EXPECT_EQ(r.status, 1);
        }
}

// A batch knows UTF-16 and UTF-32 by the same first bytes, names them
// as a log's reading does, and answers no line of them; what it holds
// until they tell is answered whole once they do.
TEST(BatchInput, Utf16IsNamedAndShortInputsAreAnsweredWhole)
{
    const std::string pairs = "IO91WM JO40HC\nJO40HC IO91WM\n";
    struct Wide {
        std::string name, input;
    };
    const Wide wide[] = {
        {"ft8.utf16.adi", read_file(adif_dir + "/ft8.utf16.adi")},
        {"ft8.utf16le.adi", read_file(adif_dir + "/ft8.utf16le.adi")},
        {"ft8.utf16be.adi", read_file(adif_dir + "/ft8.utf16be.adi")},
        {"UTF-32 with a mark", utf32_of(pairs, false, true)},
        {"UTF-32BE with a mark", utf32_of(pairs, true, true)},
        {"UTF-32LE", utf32_of(pairs, false, false)},
        {"UTF-32BE", utf32_of(pairs, true, false)},
    };
    for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 16}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        for (const Wide &w : wide) {
            const Outcome r = run({"--batch"}, w.input, piece);
            const Outcome log = run({"--adif"}, w.input, 1 << 16);
            EXPECT_EQ(r.out, "") << w.name;
            EXPECT_EQ(r.err, log.err) << w.name;
            EXPECT_EQ(r.err.compare(0, 10, "zarv: UTF-"), 0) << r.err;
            EXPECT_EQ(r.status, 1);
        }
        // Fewer bytes than tell UTF-16 from text, with line ends among them.
        const Outcome whole = run({"--batch", "--format=json"}, pairs, 1 << 16);
        for (const std::string &input : {std::string("JO\nJO\n"), std::string("JO\nJ"), pairs}) {
            const Outcome r = run({"--batch", "--format=json"}, input, piece);
            EXPECT_EQ(r.out, run({"--batch", "--format=json"}, input, 1 << 16).out) << input;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'),
                      std::count(input.begin(), input.end(), '\n') + (input.back() != '\n'))
                << input;
        }
        EXPECT_EQ(whole.status, 0);
    }
}

std::string without_distances(const std::string &text, bool any, size_t &count);

// An FT8 log, many of whose contacts have no grid: those are no fault,
// and the run gives status 0, so that `zarv --adif <a >b && mv b a` works;
// a bad locator still fails it and is named.
TEST(AdifLog, ContactsWithNoGridAreNoFault)
{
    const std::string log = read_file(adif_dir + "/ft8.adi");
    struct Case {
        std::vector<std::string> words;
        std::string summary;
        size_t distances;  // DISTANCE fields of zarv's in the log written back
    };
    const Case cases[] = {
        // No grid (JA1ABC), an empty one (VK3XYZ), no MY_GRIDSQUARE
        // (ZL2ABC); F5ABC has its DISTANCE.
        {{"--adif"}, log_summary(2, 1, 0, 3, 0), 2},
        {{"--adif", "--from=IO91WM"}, log_summary(3, 1, 0, 2, 0), 3},
        {{"--adif=replace"}, log_summary(2, 0, 1, 3, 0), 3},
        {{"--adif=replace", "--from=IO91WM"}, log_summary(3, 0, 1, 2, 0), 4},
        {{"--adif", "--format=json"}, answers_summary(3, 3, 0), 0},
        {{"--adif", "--format=csv", "--from=IO91WM"}, answers_summary(4, 2, 0), 0},
    };
    for (const Case &c : cases)
        for (size_t piece : {size_t{1}, size_t{1} << 16}) {
            SCOPED_TRACE(testing::PrintToString(c.words) + " in pieces of " +
                         std::to_string(piece));
            const Outcome r = run(c.words, log, piece);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, c.summary);
            const bool written_back =
                std::none_of(c.words.begin(), c.words.end(), [](const std::string &w) {
                    return w.compare(0, 9, "--format=") == 0;
                });
            if (written_back) {
                size_t ours = 0, got = 0, had = 0;
                without_distances(r.out, false, ours);
                EXPECT_EQ(ours, c.distances);
                EXPECT_EQ(without_distances(r.out, true, got), without_distances(log, true, had));
            }
        }
    // One bad locator among them.
    std::string bad = log;
    bad.replace(bad.find("<gridsquare:4>FN42"), 18, "<gridsquare:4>FN4X");
    const Outcome r = run({"--adif"}, bad);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zarv: record 3 (line 4): invalid GRIDSQUARE 'FN4X'\n" +
                         log_summary(1, 1, 0, 3, 1));
    const Outcome j = run({"--adif", "--format=json"}, bad);
    EXPECT_EQ(j.status, 1);
    EXPECT_EQ(j.err, answers_summary(2, 3, 1));
    EXPECT_EQ(run({"--adif", "--quiet"}, bad).err,
              "zarv: record 3 (line 4): invalid GRIDSQUARE 'FN4X'\n");
}

// Read as ADIF, the log written back has the fields it had, and a
// DISTANCE where it had none, of the distance the answers give.
TEST(AdifLog, OutputReadsBackWithTheAnswersDistances)
{
    const std::string log = read_file(adif_dir + "/header-crlf.adi");
    const Outcome written = run({"--adif=replace"}, log);
    const Outcome answers = run({"--adif", "--format=json"}, log);
    ASSERT_EQ(written.status, 0);
    std::vector<std::string> distances;
    std::string fields;
    const char *p = written.out.data(), *end = p + written.out.size();
    for (AdifPiece piece; zarv::next_adif_piece(p, end, true, true, piece),
                          piece.kind != AdifPiece::none;
         p = piece.end) {
        ASSERT_NE(piece.kind, AdifPiece::unreadable);
        if (piece.kind == AdifPiece::field && zarv::adif_name_is(piece.name, "DISTANCE"))
            distances.emplace_back(piece.data);
    }
    std::vector<std::string> want;
    for (size_t at = 0, lf; (lf = answers.out.find('\n', at)) != std::string::npos; at = lf + 1) {
        const json j = json::parse(answers.out.substr(at, lf - at));
        const bool long_way = j["ant_path"] == "L";
        const double km = j[long_way ? "long_path_distance_km" : "distance_km"];
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", km);
        want.push_back(text);
    }
    EXPECT_EQ(distances, want);
    EXPECT_EQ(want.size(), 3u);
}

// Where each station of a record is, and the path between them: the
// points exactly, the distances as GeographicLib gives them on the same
// earth.
TEST(AdifLog, StationsAndDistancesAgainstGeographicLib)
{
    struct Case {
        std::string record;
        double lat_a, lon_a, lat_b, lon_b;
        const char *source_a, *source_b;
    };
    const Case cases[] = {
        {"<MY_GRIDSQUARE:6>IO91WM<GRIDSQUARE:6>JO40HC", 51.520833333333333, -0.125,
         50.104166666666667, 8.625, "MY_GRIDSQUARE", "GRIDSQUARE"},
        {"<MY_GRIDSQUARE:8>jo40hc12<MY_GRIDSQUARE_EXT:2>ab<GRIDSQUARE:2>PM",
         50.09192708333333333, 8.59184027777777778, 35, 130, "MY_GRIDSQUARE", "GRIDSQUARE"},
        // Two grids meet at their common edge's middle, four at their
        // corner, across 180 degrees too.
        {"<MY_GRIDSQUARE:4>FN42<VUCC_GRIDS:9>FN31,FN41", 42.5, -71, 41.5, -72, "MY_GRIDSQUARE",
         "VUCC_GRIDS"},
        {"<MY_GRIDSQUARE:4>FN42<VUCC_GRIDS:10>FN32, FN31", 42.5, -71, 42, -73, "MY_GRIDSQUARE",
         "VUCC_GRIDS"},
        {"<MY_GRIDSQUARE:4>FN42<VUCC_GRIDS:19>FN42,fn31,FN41,FN32", 42.5, -71, 42, -72,
         "MY_GRIDSQUARE", "VUCC_GRIDS"},
        {"<MY_GRIDSQUARE:4>JJ00<VUCC_GRIDS:9>RK99,AK09", 0.5, 1, 19.5, 180, "MY_GRIDSQUARE",
         "VUCC_GRIDS"},
        {"<MY_LAT:11>N051 30.900<MY_LON:11>W000 07.500<LAT:11>S033 52.000<LON:11>E151 12.000",
         51.515, -0.125, -33.866666666666667, 151.2, "MY_LAT/MY_LON", "LAT/LON"},
        {"<MY_VUCC_GRIDS:9>FN20,FN30<GRIDSQUARE:4>FN42", 40.5, -74, 42.5, -71, "MY_VUCC_GRIDS",
         "GRIDSQUARE"},
        // Blanks around a field's words are not looked at.
        {"<MY_GRIDSQUARE:6> FN42 <GRIDSQUARE:5>JJ00\t", 42.5, -71, 0.5, 1, "MY_GRIDSQUARE",
         "GRIDSQUARE"},
        // The record's own station first; --from only where it has none.
        {"<GRIDSQUARE:4>JO40", 51.520833333333333, -0.125, 50.5, 9, "--from", "GRIDSQUARE"},
        {"<GRIDSQUARE:4>JO40<MY_LAT:11>N000 00.000<MY_LON:11>E000 00.000", 0, 0, 50.5, 9,
         "MY_LAT/MY_LON", "GRIDSQUARE"},
    };
    const GeographicLib::Geodesic sphere(40009e3 / (2 * 3.14159265358979323846), 0);
    const GeographicLib::Geodesic &wgs84 = GeographicLib::Geodesic::WGS84();
    for (const Case &c : cases)
        for (const char *earth : {"--earth=sphere", "--earth=wgs84"}) {
            SCOPED_TRACE(c.record + " " + earth);
            const Outcome r =
                run({"--adif", "--format=json", "--from=IO91WM", earth}, c.record + "<EOR>\n");
            ASSERT_EQ(r.status, 0) << r.out;
            const json j = json::parse(r.out);
            EXPECT_EQ(j["a"]["latitude"], c.lat_a);
            EXPECT_EQ(j["a"]["longitude"], c.lon_a);
            EXPECT_EQ(j["b"]["latitude"], c.lat_b);
            EXPECT_EQ(j["b"]["longitude"], c.lon_b);
            EXPECT_EQ(j["a"]["source"], c.source_a);
            EXPECT_EQ(j["b"]["source"], c.source_b);
            double m, azi1, azi2;
            (std::string(earth) == "--earth=wgs84" ? wgs84 : sphere)
                .Inverse(c.lat_a, c.lon_a, c.lat_b, c.lon_b, m, azi1, azi2);
            EXPECT_NEAR(j["distance_km"].get<double>(), m / 1000, m / 1000 * 1e-9);
            EXPECT_NEAR(j["bearing_ab"].get<double>(), azi1 < 0 ? azi1 + 360 : azi1, 1e-9);
        }
}

// A record whose value is wrong is named, and fails the run; one that
// only lacks a place for a station is not, and does not. Both are
// written back unchanged and answered with their error.
TEST(AdifLog, RecordsThatNameTheirTrouble)
{
    struct Case {
        std::string record, error;
        bool invalid = true;
    };
    const Case cases[] = {
        {"<MY_GRIDSQUARE:4>JJ00<GRIDSQUARE:4>JJ0X", "invalid GRIDSQUARE 'JJ0X'"},
        {"<MY_GRIDSQUARE:3>JJ0<GRIDSQUARE:4>JJ00", "invalid MY_GRIDSQUARE 'JJ0'"},
        {"<MY_GRIDSQUARE:6>JJ00aa<MY_GRIDSQUARE_EXT:2>AB<GRIDSQUARE:4>JJ00",
         "invalid MY_GRIDSQUARE_EXT 'AB'"},
        {"<MY_GRIDSQUARE:8>JJ00aa00<MY_GRIDSQUARE_EXT:2>A1<GRIDSQUARE:4>JJ00",
         "invalid MY_GRIDSQUARE_EXT 'A1'"},
        {"<MY_GRIDSQUARE:4>JJ00<VUCC_GRIDS:14>FN31,FN41,FN51", "invalid VUCC_GRIDS 'FN31,FN41,FN51'"},
        {"<MY_GRIDSQUARE:4>JJ00<VUCC_GRIDS:4>FN31", "invalid VUCC_GRIDS 'FN31'"},
        {"<MY_GRIDSQUARE:4>JJ00<VUCC_GRIDS:9>FN31,FN42", "VUCC_GRIDS 'FN31,FN42' are not adjacent"},
        {"<MY_GRIDSQUARE:4>JJ00<VUCC_GRIDS:9>FN31,FN31", "VUCC_GRIDS 'FN31,FN31' are not adjacent"},
        {"<MY_GRIDSQUARE:4>JJ00<VUCC_GRIDS:11>FN31,FN41AA",
         "VUCC_GRIDS 'FN31,FN41AA' are not adjacent"},
        {"<MY_GRIDSQUARE:4>JJ00<LON:11>E000 00.000", "LON without LAT"},
        {"<MY_GRIDSQUARE:4>JJ00<LAT:11>N091 00.000<LON:11>E000 00.000",
         "invalid LAT 'N091 00.000'"},
        {"<MY_GRIDSQUARE:4>JJ00", "no GRIDSQUARE, no VUCC_GRIDS and no LAT and LON", false},
        {"<MY_GRIDSQUARE:4>JJ00<GRIDSQUARE:0><VUCC_GRIDS:1> <LAT:0>",
         "no GRIDSQUARE, no VUCC_GRIDS and no LAT and LON", false},
        {"<GRIDSQUARE:4>JJ00",
         "no MY_GRIDSQUARE, no MY_VUCC_GRIDS, no MY_LAT and MY_LON, and no --from", false},
        {"<BAND:3>20m", "no MY_GRIDSQUARE, no MY_VUCC_GRIDS, no MY_LAT and MY_LON, and no --from",
         false},
        // Half a position is a wrong value, not a lack of one.
        {"<MY_LAT:11>N051 30.900<GRIDSQUARE:4>JJ00", "MY_LAT without MY_LON"},
        // A wrong value is named before a station's lack of a place.
        {"<GRIDSQUARE:4>JJ0X", "invalid GRIDSQUARE 'JJ0X'"},
        {"<LAT:11>N051 30.900", "LAT without LON"},
        {"<VUCC_GRIDS:9>FN31,FN42", "VUCC_GRIDS 'FN31,FN42' are not adjacent"},
        {"<ANT_PATH:1>X", "invalid ANT_PATH 'X'"},
        {"<MY_GRIDSQUARE:4>JJ00<GRIDSQUARE:4>JJ00<ANT_PATH:2>LS", "invalid ANT_PATH 'LS'"},
        // A length that runs into a tag: the record is read up to it,
        // and not trusted.
        {"<MY_GRIDSQUARE:4>JJ00<GRIDSQUARE:4>JJ00<Comment:5>ab",
         "the length of Comment runs into a tag; the field is read up to it"},
        // Control bytes are shown so that the words keep to one line.
        {"<MY_GRIDSQUARE:4>JJ00<GRIDSQUARE:5>JJ\n\x7F\x01", "invalid GRIDSQUARE 'JJ\\x0A\\x7F\\x01'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        const std::string log = "<CALL:2>XX " + c.record + " <EOR>\n";
        const Outcome written = run({"--adif"}, log);
        EXPECT_EQ(written.out, log);
        EXPECT_EQ(written.err, c.invalid ? "zarv: record 1 (line 1): " + c.error + "\n" +
                                               log_summary(0, 0, 0, 0, 1)
                                         : log_summary(0, 0, 0, 1, 0));
        EXPECT_EQ(written.status, c.invalid ? 1 : 0);
        const Outcome answer = run({"--adif", "--format=json"}, log);
        EXPECT_EQ(answer.status, c.invalid ? 1 : 0);
        EXPECT_EQ(answer.err, c.invalid ? answers_summary(0, 0, 1) : answers_summary(0, 1, 0));
        const json j = json::parse(answer.out);
        EXPECT_EQ(j["error"], c.error);
        // The station of the log with no place leaves the other unplaced
        // in the answer, whatever its fields say.
        if (c.error.compare(0, 16, "no MY_GRIDSQUARE") == 0) {
            EXPECT_TRUE(j["b"]["source"].is_null());
        }
    }

    // On the ellipsoid a long path where many geodesics tie is no one.
    const std::string same = "<MY_GRIDSQUARE:4>JJ00<GRIDSQUARE:4>JJ00<ANT_PATH:1>l<EOR>";
    const Outcome tie = run({"--adif", "--earth=wgs84"}, same);
    EXPECT_EQ(tie.out, same);
    EXPECT_EQ(tie.status, 1);
    EXPECT_EQ(tie.err.substr(tie.err.find('\n') + 1), log_summary(0, 0, 0, 0, 1));
    EXPECT_EQ(run({"--adif"}, same).out,
              "<MY_GRIDSQUARE:4>JJ00<GRIDSQUARE:4>JJ00<ANT_PATH:1>l<DISTANCE:7>40009.0<EOR>");
}

// A length that ends inside the tag after its data reads the field up to
// that tag, so that the records stay as many as their <EOR>s: the record
// is named and written back as it came, by fill and replace alike, and
// the next is read as its own. Replace never drops a tag a DISTANCE holds
// whole either.
TEST(AdifLog, ALengthThatRunsIntoATagEndsBeforeIt)
{
    const std::string cut = "<MY_GRIDSQUARE:4>FN31<GRIDSQUARE:4>JO40<distance:5:n>\n<eor>\n";
    const std::string next =
        "<MY_GRIDSQUARE:4>FN31<CALL:4>W1AW<GRIDSQUARE:4>JO40<DISTANCE:3>123<eor>\n";
    const std::string named = "zarv: record 1 (line 1): the length of distance runs into a "
                              "tag; the field is read up to it\n";
    const std::string whole = "<MY_GRIDSQUARE:4>FN31<GRIDSQUARE:4>JO40<DISTANCE:10>12<CALL:4>"
                              "W1AW<eor>\n";
    const std::string comment = "<MY_GRIDSQUARE:4>FN31<GRIDSQUARE:4>JO40<COMMENT:6>hi<eor>\n";
    struct Case {
        std::string words, log, out, err;
        int status;
    };
    const Case cases[] = {
        {"--adif=replace", cut + next,
         cut + "<MY_GRIDSQUARE:4>FN31<CALL:4>W1AW<GRIDSQUARE:4>JO40<DISTANCE:6>6081.2<eor>\n",
         named + log_summary(0, 0, 1, 0, 1), 1},
        {"--adif=fill", cut + next, cut + next, named + log_summary(0, 1, 0, 0, 1), 1},
        {"--adif=fill", comment, comment,
         "zarv: record 1 (line 1): the length of COMMENT runs into a tag; the field is read up "
         "to it\n" + log_summary(0, 0, 0, 0, 1),
         1},
        {"--adif=replace", whole, whole,
         "zarv: record 1 (line 1): a DISTANCE that holds a tag, which replacing it would "
         "drop\n" + log_summary(0, 0, 0, 0, 1),
         1},
        {"--adif=fill", whole, whole, log_summary(0, 1, 0, 0, 0), 0},
    };
    for (const Case &c : cases)
        for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 16}) {
            SCOPED_TRACE(c.words + " < " + c.log + " in pieces of " + std::to_string(piece));
            const Outcome r = run({c.words}, c.log, piece);
            EXPECT_EQ(r.out, c.out);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.status, c.status);
        }
    // Answered, the record says why, and the next is its own.
    const Outcome answers = run({"--adif", "--format=json"}, cut + next);
    std::vector<json> lines;
    for (size_t at = 0; at < answers.out.size();) {
        const size_t lf = answers.out.find('\n', at);
        lines.push_back(json::parse(answers.out.substr(at, lf - at)));
        at = lf + 1;
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["error"],
              "the length of distance runs into a tag; the field is read up to it");
    EXPECT_EQ(lines[1]["record"], 2);
    EXPECT_EQ(lines[1]["line"], 3);
    EXPECT_EQ(lines[1]["call"], "W1AW");
    EXPECT_EQ(lines[1]["logged_distance_km"], 123);
    EXPECT_EQ(answers.err, answers_summary(1, 0, 1));
    EXPECT_EQ(answers.status, 1);
}

// What a logger means, read so: an <EOR> of no fields ends no record,
// one place written two ways is one place, and the answers give the
// distance the log gets.
TEST(AdifLog, RecordsAsLoggersMeanThem)
{
    struct Case {
        std::string log, out, err;
    };
    const Case cases[] = {
        {"<CALL:1>A<GRIDSQUARE:4>JJ00<EOR><EOR>\n<eor>", "<CALL:1>A<GRIDSQUARE:4>JJ00<DISTANCE:6>5671.2<EOR><EOR>\n<eor>",
         log_summary(1, 0, 0, 0, 0)},
        {"<ADIF_VER:5>3.1.4\n\n\n<EOH>\n<EOR>\n<CALL:1>A\n<EOR>\n",
         "<ADIF_VER:5>3.1.4\n\n\n<EOH>\n<EOR>\n<CALL:1>A\n<EOR>\n", log_summary(0, 0, 0, 1, 0)},
        {"<GRIDSQUARE:4>JJ00<EOR:0>\n<GRIDSQUARE:4>JO40<eor:0>\n",
         "<GRIDSQUARE:4>JJ00<DISTANCE:6>5671.2<EOR:0>\n<GRIDSQUARE:4>JO40<distance:5>647.6<eor:0>\n",
         log_summary(2, 0, 0, 0, 0)},
        {"<GRIDSQUARE:3>   <EOR>", "<GRIDSQUARE:3>   <EOR>", log_summary(0, 0, 0, 1, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log);
        const Outcome r = run({"--adif", "--from=IO91WM"}, c.log);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 0);
    }

    // One pole at two longitudes is one place; the two poles are opposite,
    // and no course is the one.
    const char *const north = "<MY_LAT:11>N090 00.000<MY_LON:11>E010 00.000";
    const json same = json::parse(
        run({"--adif", "--format=json"}, std::string(north) +
                                             "<LAT:11>N090 00.000<LON:11>W100 00.000<EOR>")
            .out);
    EXPECT_EQ(same["distance_km"], 0.0);
    EXPECT_TRUE(same["bearing_ab"].is_null());
    const json opposite = json::parse(
        run({"--adif", "--format=json"}, std::string(north) +
                                             "<LAT:11>S090 00.000<LON:11>E010 00.000<EOR>")
            .out);
    EXPECT_EQ(opposite["distance_km"], 40009.0 / 2);
    EXPECT_TRUE(opposite["bearing_ab"].is_null());
    EXPECT_TRUE(opposite["long_path_bearing_ba"].is_null());

    // The distance the log gets is that of the path ANT_PATH names.
    for (const char *path : {"S", "L"}) {
        const json j = json::parse(
            run({"--adif", "--format=json", "--from=IO91WM"},
                std::string("<GRIDSQUARE:6>QF56OD<ANT_PATH:1>") + path + "<EOR>")
                .out);
        EXPECT_EQ(j["contact_distance_km"],
                  j[std::string(path) == "L" ? "long_path_distance_km" : "distance_km"]);
    }
}

// The member `name` of a line of JSON as its text, up to the comma or
// brace after it (a value that holds neither).
std::string member_text(const std::string &line, const std::string &name)
{
    const std::string key = "\"" + name + "\":";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return "(none)";
    const size_t begin = at + key.size();
    return line.substr(begin, line.find_first_of(",}", begin) - begin);
}

// The record's own DISTANCE: a number where it is ADIF's Number, written
// as its exact value in the shortest plain form, and elsewhere null with a
// notice that says so; CSV keeps the words as written. A notice is no
// error: the path is measured, the status is 0, and the log written back
// keeps the field as it was.
TEST(AdifLog, TheLoggedDistanceIsANumberWhereItIsOne)
{
    const std::string digits308 = std::string(308, '9');
    struct Case {
        std::string data, json;  // the field's data, and its value in JSON
    };
    const Case numbers[] = {
        {"634", "634"},
        {"634.50", "634.5"},
        {"0634.0", "634"},
        {"634.", "634"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"-12.25", "-12.25"},
        {"0", "0"},
        {"000", "0"},
        {"-0", "0"},
        {"-0.000", "0"},
        {"0.001", "0.001"},
        {" 634 \t", "634"},
        // Every digit as written, more than a double holds, up to the
        // largest whole part a double's range holds.
        {"1.00000000000000000001", "1.00000000000000000001"},
        {"-00" + digits308 + ".500", "-" + digits308 + ".5"},
        {"0." + std::string(400, '0') + "1", "0." + std::string(400, '0') + "1"},
    };
    const std::string notices[] = {
        "634 km", "1e3", "+634", "6,34", "1.2.3", ".", "-", "--1", "-.", "0x10", "5-", "1 2",
        "\xD9\xA1\xD9\xA2", "634\x01",
    };
    const std::string record = "<MY_GRIDSQUARE:6>IO91WM <GRIDSQUARE:6>JO40HC ";
    const auto log_of = [&](const std::string &data) {
        return record + "<DISTANCE:" + std::to_string(data.size()) + ">" + data + " <EOR>\n";
    };
    const auto words = [](std::string data) {
        data.erase(0, data.find_first_not_of(" \t"));
        return data.substr(0, data.find_last_not_of(" \t") + 1);
    };
    const auto check = [&](const std::string &data, const std::string &want,
                           const std::string &notice) {
        SCOPED_TRACE(data);
        const std::string log = log_of(data);
        const Outcome j = run({"--adif", "--format=json"}, log);
        EXPECT_EQ(j.status, 0);
        EXPECT_EQ(member_text(j.out, "logged_distance_km"), want);
        const json parsed = json::parse(j.out);
        EXPECT_TRUE(parsed["error"].is_null());
        EXPECT_EQ(parsed["distance_km"], 633.8659514499777);
        EXPECT_EQ(parsed["notice"], notice.empty() ? json() : json(notice));
        // GeoJSON's property as JSON's member; KML's SimpleData as its value,
        // left out where JSON has null, as KML leaves out what is none.
        const Outcome g = run({"--adif", "--format=geojson"}, log);
        EXPECT_EQ(g.status, 0);
        EXPECT_EQ(member_text(g.out, "logged_distance_km"), want);
        const Outcome k = run({"--adif", "--format=kml"}, log);
        EXPECT_EQ(k.status, 0);
        const std::string data_tag = "<SimpleData name=\"logged_distance_km\">";
        const size_t data_at = k.out.find(data_tag);
        if (want == "null") {
            EXPECT_EQ(data_at, std::string::npos) << k.out;
        } else {
            ASSERT_NE(data_at, std::string::npos) << k.out;
            EXPECT_EQ(k.out.compare(data_at + data_tag.size(), want.size() + 13,
                                    want + "</SimpleData>"),
                      0)
                << k.out;
        }
        EXPECT_EQ(k.out.find("<SimpleData name=\"notice\">") != std::string::npos,
                  !notice.empty());
        // CSV: the words as written, then the notice and the error.
        const Outcome c = run({"--adif", "--format=csv"}, log);
        EXPECT_EQ(c.status, 0);
        const std::string header = c.out.substr(0, c.out.find('\n'));
        EXPECT_EQ(header.substr(header.size() - 31), "logged_distance_km,notice,error");
        const std::string &w = words(data);
        const bool quoted = w.find(',') != std::string::npos;
        const std::string field = quoted ? "\"" + w + "\"" : w;
        const std::string quoted_notice =
            notice.find(',') != std::string::npos ? "\"" + notice + "\"" : notice;
        EXPECT_EQ(c.out.substr(c.out.size() - field.size() - quoted_notice.size() - 3),
                  field + "," + quoted_notice + ",\n");
        // The log comes back as it was: its DISTANCE is kept.
        const Outcome back = run({"--adif"}, log);
        EXPECT_EQ(back.out, log);
        EXPECT_EQ(back.err, log_summary(0, 1, 0, 0, 0));
        EXPECT_EQ(back.status, 0);
    };
    for (const Case &c : numbers)
        check(c.data, c.json, "");
    for (const std::string &data : notices) {
        std::string shown = data;
        if (shown.back() == '\x01')
            shown.replace(shown.size() - 1, 1, "\\x01");
        check(data, "null", "DISTANCE '" + shown + "' is not a number");
    }
    for (const std::string &data : {"1" + digits308, "-" + digits308 + "9.0"})
        check(data, "null", "DISTANCE '" + data + "' is too large a number");
    // No DISTANCE, or one with no data, is none, and nothing is odd.
    for (const std::string &log : {record + "<EOR>", record + "<DISTANCE:0><EOR>",
                                   record + "<DISTANCE:2>  <EOR>"}) {
        const Outcome j = run({"--adif", "--format=json"}, log);
        EXPECT_EQ(member_text(j.out, "logged_distance_km"), "null") << log;
        EXPECT_EQ(member_text(j.out, "notice"), "null") << log;
    }
}

// The contact's date and time as one ISO 8601 text in UTC, from QSO_DATE
// and TIME_ON as ADIF defines them (a Gregorian day from 1930; HHMM or
// HHMMSS), its seconds only where TIME_ON has them; none, never a guess,
// where either is missing or no such date or time.
TEST(AdifLog, TheContactsDateAndTimeAsIso8601)
{
    struct Case {
        const char *date, *time;  // null: no such field
        const char *want;         // null: none
    };
    const Case cases[] = {
        {"20261225", "0015", "2026-12-25T00:15Z"},
        {"20261225", "001530", "2026-12-25T00:15:30Z"},
        {" 20261225\t", " 2359 ", "2026-12-25T23:59Z"},
        {"19300101", "000000", "1930-01-01T00:00:00Z"},
        {"20240229", "1200", "2024-02-29T12:00Z"},
        {"20000229", "1200", "2000-02-29T12:00Z"},
        {"20230229", "1200", nullptr},
        {"21000229", "1200", nullptr},
        {"19291231", "2359", nullptr},
        {"20261301", "1200", nullptr},
        {"20261200", "1200", nullptr},
        {"20261131", "1200", nullptr},
        {"2026-12-25", "1200", nullptr},
        {"2026122", "1200", nullptr},
        {"202612250", "1200", nullptr},
        {"20261225", "2400", nullptr},
        {"20261225", "1260", nullptr},
        {"20261225", "123460", nullptr},
        {"20261225", "123", nullptr},
        {"20261225", "12345", nullptr},
        {"20261225", "1234567", nullptr},
        {"20261225", "12:34", nullptr},
        {"20261225", "-015", nullptr},
        {"2026122x", "1200", nullptr},
        {"20261225", nullptr, nullptr},
        {nullptr, "1200", nullptr},
    };
    const auto field = [](const char *name, const char *data) {
        return data == nullptr ? std::string()
                               : "<" + std::string(name) + ":" + std::to_string(std::strlen(data)) +
                                     ">" + data + " ";
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.date ? c.date : "(none)") + " " + (c.time ? c.time : "(none)"));
        const std::string log = "<MY_GRIDSQUARE:6>IO91WM <GRIDSQUARE:6>JO40HC " +
                                field("QSO_DATE", c.date) + field("TIME_ON", c.time) + "<EOR>\n";
        const Outcome j = run({"--adif", "--format=json"}, log);
        EXPECT_EQ(j.status, 0);
        const json parsed = json::parse(j.out);
        EXPECT_EQ(parsed["datetime"], c.want ? json(c.want) : json());
        const Outcome g = run({"--adif", "--format=geojson"}, log);
        EXPECT_EQ(json::parse(g.out)["features"][0]["properties"]["datetime"],
                  c.want ? json(c.want) : json());
        // CSV: the column after time_on, empty where there is none.
        const Outcome v = run({"--adif", "--format=csv"}, log);
        const std::string header = v.out.substr(0, v.out.find('\n'));
        ASSERT_NE(header.find(",time_on,datetime,band,"), std::string::npos) << header;
        std::vector<std::string> columns;
        std::string row = v.out.substr(header.size() + 1), cell;
        for (const char ch : row.substr(0, row.find('\n'))) {
            if (ch == ',') {
                columns.push_back(cell);
                cell.clear();
            } else {
                cell += ch;
            }
        }
        ASSERT_GT(columns.size(), 5u);
        EXPECT_EQ(columns[5], c.want ? c.want : "");
    }
}

TEST(AdifLog, OptionsThatDoNotGoWithALog)
{
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    const Case cases[] = {
        {{"--adif", "--output="},
         "invalid value '' for option '--output'; valid values are the name of a file"},
        {{"--adif", "--batch"}, "--adif and --batch do not go together"},
        {{"--locate", "--adif"}, "--adif and --locate do not go together"},
        {{"--adif", "--long-path"}, "--long-path is for the table; in a log, ANT_PATH chooses the path"},
        {{"--adif", "--format=table"}, "--adif writes the log, json, csv, geojson or kml, not the table"},
        {{"--adif", "--units=mi"},
         "a log's DISTANCE is in km, as ADIF has it; --units is for --format=json, csv, geojson or kml"},
        {{"--adif=both"}, "invalid value 'both' for option '--adif'; valid values are fill, replace"},
        {{"--adif", "--from=XX"}, "invalid value 'XX' for option '--from'; it is no locator"},
        // The summary --quiet drops is a log's alone.
        {{"--quiet", "IO91WM"}, "--quiet is an option of --adif"},
        {{"--batch", "--quiet"}, "--quiet is an option of --adif"},
        {{"--sun", "--quiet", "IO91WM"}, "--quiet is an option of --adif"},
        {{"--adif", "--quiet=yes"}, "option '--quiet' takes no value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const Outcome r = run(c.words, "<GRIDSQUARE:4>JJ00<EOR>");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "zarv: " + c.message + "\nTry 'zarv --help' for more information.\n");
    }
    EXPECT_EQ(run({"--adif", "--units=km"}, "<GRIDSQUARE:4>JJ00<EOR>").status, 0);
}

// How a record of a random log is answered: measured, with a station that
// has no place, or refused for a wrong value.
enum class Answered { measured, unplaced, refused };

// What a random log's maker knows of each of its records.
struct Made {
    bool logged;                         // it has a DISTANCE
    Answered with_from, without_from;    // with --from given, and without it
};

// The summary of a run with `words` of a log of `records`: in the log's
// own output or (`answers`) a data format's.
std::string summary_of(const std::vector<Made> &records, bool replace, bool from, bool answers)
{
    long added = 0, kept = 0, replaced = 0, unplaced = 0, refused = 0;
    for (const Made &m : records) {
        const Answered a = from ? m.with_from : m.without_from;
        if (m.logged && !replace && !answers)
            ++kept;
        else if (a == Answered::measured)
            ++(m.logged && replace ? replaced : added);
        else
            ++(a == Answered::unplaced ? unplaced : refused);
    }
    return answers ? answers_summary(added + replaced, unplaced, refused)
                   : log_summary(added, kept, replaced, unplaced, refused);
}

// A random log in one of the shapes loggers write, with the words that
// place its stations valid or not.
struct RandomLog {
    std::mt19937_64 rng;
    explicit RandomLog(unsigned seed) : rng(seed) {}

    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    std::string cased(std::string name)
    {
        if (below(3) == 0)
            for (char &c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    }

    std::string locator()
    {
        static const char *const known[] = {"IO91WM", "jo40hc", "FN31", "QF56od", "JJ00",
                                            "RR99XX", "AA00aa", "JO40HC12", "KP20le",
                                            "JN58ZZ", "IO9", ""};
        return known[below(12)];
    }

    std::string field(const std::string &name, const std::string &data)
    {
        std::string tag = "<" + cased(name) + ":" + std::to_string(data.size());
        if (below(4) == 0)
            tag += ":S";
        return tag + ">" + data;
    }

    std::string separator()
    {
        static const char *const between[] = {"", " ", "\n", "\r\n", "  ", "\t", " note "};
        return between[below(7)];
    }

    // Whether a locator of the list is one.
    static bool valid(const std::string &locator)
    {
        return !locator.empty() && locator != "JN58ZZ" && locator != "IO9";
    }

    // A log, and how each of its records is answered.
    std::string log(bool fill, std::vector<Made> &made)
    {
        std::string text;
        made.clear();
        if (below(2) == 0)
            text += "Exported by a logger <http://example.org>\r\n" +
                    field("ADIF_VER", "3.1.4") + separator() + "<EOH>" + separator();
        const int records = below(12);
        for (int r = 0; r < records; ++r) {
            std::vector<std::string> fields = {field("CALL", "W" + std::to_string(below(10)) + "AB")};
            // How each station is placed: none given, by a right value, or
            // by a wrong one.
            enum Place { none, right, wrong };
            Place station = none, other = none;
            bool kept = false;
            if (below(4) != 0) {
                const std::string mine = locator();
                fields.push_back(field("MY_GRIDSQUARE", mine));
                station = mine.empty() ? none : valid(mine) ? right : wrong;
            }
            std::string grid;
            if (below(5) != 0) {
                grid = locator();
                fields.push_back(field("GRIDSQUARE", grid));
            }
            other = grid.empty() ? none : valid(grid) ? right : wrong;
            if (below(6) == 0) {
                fields.push_back(field("VUCC_GRIDS", below(2) ? "FN31,FN41" : "FN31,FN32,FN41,FN42"));
                other = grid.empty() ? right : other;
            }
            if (below(6) == 0) {
                fields.push_back(field("LAT", "N051 30.900") + field("LON", "W000 07.500"));
                other = grid.empty() ? right : other;
            }
            if (below(5) == 0)
                fields.push_back(field("ANT_PATH", below(2) ? "L" : "S"));
            // A distance zarv keeps, written so that zarv's own never
            // looks like it (no decimals).
            if (fill && below(5) == 0) {
                fields.push_back(field("DISTANCE", std::to_string(below(20000))));
                kept = true;
            }
            if (below(6) == 0)
                fields.push_back(field("COMMENT", "caf\xC3\xA9 <EOR> & more"));
            if (below(8) == 0)
                fields.push_back(field("APP_LOGGER_ID", std::to_string(below(1000))));
            std::shuffle(fields.begin(), fields.end(), rng);
            for (const std::string &f : fields)
                text += f + separator();
            if (r + 1 < records || below(4) != 0)
                text += cased("<EOR>") + separator();
            // A wrong value is named first; --from places a station of
            // none.
            const auto answered = [other](Place a) {
                return a == wrong || other == wrong ? Answered::refused
                       : a == none || other == none ? Answered::unplaced
                                                    : Answered::measured;
            };
            made.push_back({kept, answered(station == none ? right : station), answered(station)});
        }
        return text;
    }
};

// `text` with DISTANCE fields taken out, and how many: <DISTANCE:N> or
// <distance:N> (with `any`, also with the type S and of any data of
// digits and points) and N bytes of zarv's: digits, a point and one digit.
std::string without_distances(const std::string &text, bool any, size_t &count)
{
    std::string rest;
    count = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t tag = text.find('<', i);
        if (tag == std::string::npos) {
            rest.append(text, i, std::string::npos);
            break;
        }
        const std::string name = text.substr(tag + 1, 9);
        const bool named = name == "DISTANCE:" || name == "distance:";
        size_t p = tag + 10, length = 0;
        while (named && p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])))
            length = length * 10 + static_cast<size_t>(text[p++] - '0');
        if (any && named && text.compare(std::min(p, text.size()), 2, ":S") == 0)
            p += 2;
        const std::string data =
            named && p < text.size() && text[p] == '>' ? text.substr(p + 1, length) : "";
        const size_t point = data.find('.');
        const bool digits = data.size() == length && !data.empty() &&
                            data.find_first_not_of("0123456789.") == std::string::npos;
        const bool ours = digits && length >= 3 && point == length - 2 &&
                          data.find('.', point + 1) == std::string::npos;
        if (!(ours || (any && digits))) {
            rest.append(text, i, tag + 1 - i);
            i = tag + 1;
            continue;
        }
        rest.append(text, i, tag - i);
        ++count;
        i = p + 1 + length;
    }
    return rest;
}

// Every byte comes back: taking out the DISTANCE fields zarv added gives
// the log it was given, whatever its shape, and every record that could be
// answered gained one. Records with a wrong value are named and fail the
// run; those of a station with no place are only counted; the summary
// counts them all.
TEST(AdifLog, TakingOutTheAddedDistancesGivesTheLogBack)
{
    RandomLog logs(20261222);
    size_t filled = 0, unplaced = 0, refused = 0;
    std::vector<Made> made;
    for (int i = 0; i < 400; ++i) {
        const std::string log = logs.log(true, made);
        SCOPED_TRACE(log);
        for (bool from : {true, false}) {
            std::vector<std::string> words = {"--adif"};
            if (from)
                words.push_back("--from=-");
            const Outcome r = run(words, log, 1 + static_cast<size_t>(logs.below(50)));
            ASSERT_NE(r.status, 2);
            ASSERT_NE(r.status, 3);
            size_t added = 0;
            ASSERT_EQ(without_distances(r.out, false, added), log);
            size_t gains = 0, named = 0, lacking = 0;
            for (const Made &m : made) {
                const Answered a = from ? m.with_from : m.without_from;
                gains += !m.logged && a == Answered::measured;
                named += !m.logged && a == Answered::refused;
                lacking += !m.logged && a == Answered::unplaced;
            }
            // A record is named, kept as it was (a DISTANCE it had), left
            // without a place, or gains one.
            EXPECT_EQ(added, gains);
            // A log of no record is named as such, and is no log.
            if (made.empty()) {
                EXPECT_EQ(r.err, "zarv: no record found; an ADI log's records are "
                                 "<NAME:LENGTH>DATA fields ended by <EOR>\n");
                EXPECT_EQ(r.status, 1);
                continue;
            }
            size_t names = 0;
            for (size_t at = 0; (at = r.err.find("zarv: record ", at)) != std::string::npos; ++at)
                ++names;
            EXPECT_EQ(names, named);
            EXPECT_EQ(r.status, named > 0 ? 1 : 0);
            const std::string want = summary_of(made, false, from, false);
            ASSERT_GE(r.err.size(), want.size());
            EXPECT_EQ(r.err.substr(r.err.size() - want.size()), want);
            filled += gains;
            unplaced += lacking;
            refused += named;
        }
    }
    // Every kind is met many times.
    EXPECT_GT(filled, 400u);
    EXPECT_GT(unplaced, 100u);
    EXPECT_GT(refused, 100u);
}

// A data format answers every record, and sums them up by the same rule.
TEST(AdifLog, AnswersAreSummedUpByTheSameRule)
{
    RandomLog logs(4);
    std::vector<Made> made;
    for (int i = 0; i < 200; ++i) {
        const std::string log = logs.log(i % 2 == 0, made);
        if (made.empty())
            continue;
        SCOPED_TRACE(log);
        for (bool from : {true, false}) {
            std::vector<std::string> words = {"--adif", "--format=json"};
            if (from)
                words.push_back("--from=IO91WM");
            const Outcome r = run(words, log, 1 + static_cast<size_t>(logs.below(50)));
            const std::string want = summary_of(made, false, from, true);
            ASSERT_GE(r.err.size(), want.size());
            EXPECT_EQ(r.err.substr(r.err.size() - want.size()), want);
            // Refused records fail the run, as in the log written back.
            EXPECT_EQ(r.status, want.find(" 0 refused") == std::string::npos ? 1 : 0);
            size_t answers = 0;
            for (size_t at = 0; (at = r.out.find('\n', at)) != std::string::npos; ++at)
                ++answers;
            EXPECT_EQ(answers, made.size());
        }
    }
}

// Replaced distances are the only bytes that change, and the summary
// counts what was replaced and what added.
TEST(AdifLog, ReplacingChangesOnlyTheDistances)
{
    RandomLog logs(7);
    std::vector<Made> made;
    for (int i = 0; i < 200; ++i) {
        const std::string log = logs.log(true, made);
        SCOPED_TRACE(log);
        const Outcome r = run({"--adif=replace", "--from=IO91WM"}, log);
        size_t replaced, had, gains = 0;
        for (const Made &m : made)
            gains += !m.logged && m.with_from == Answered::measured;
        EXPECT_EQ(without_distances(r.out, true, replaced), without_distances(log, true, had));
        EXPECT_EQ(replaced, had + gains);
        if (!made.empty()) {
            const std::string want = summary_of(made, true, true, false);
            ASSERT_GE(r.err.size(), want.size());
            EXPECT_EQ(r.err.substr(r.err.size() - want.size()), want);
        }
    }
}

}  // namespace
