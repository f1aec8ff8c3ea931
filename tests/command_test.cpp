/*
 * Checks the command from its small parts up to whole runs. The first tests call the charset
 * choice, the echo writer and the upper-casing directly. The later ones go through run(), which
 * hands run_command a built argv, an OWNZARV value, a charset and a fixed time, and returns what
 * it wrote to each stream along with its status. Passing these in keeps the process's own
 * variables and clock out of the results, so the time zone is the one outside influence the date
 * tests have to allow for.
 */
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/run/run.hpp"
#include "tests/expected.hpp"
#include "tests/rows.hpp"
#include "text/upper.hpp"

namespace {

using zarv::Charset;

constexpr Charset both[] = {Charset::cp437, Charset::utf8};

// The first variable that is neither null nor empty settles the answer, even when a later one
// names UTF-8: with LC_CTYPE "POSIX" and LANG "C.UTF-8" the result is cp437. Case and the hyphen
// do not matter in the charset part, but "UTF-16" must not pass for UTF-8.
TEST(OutputCharset, FirstSetVariableDecides)
{
    struct Case {
        const char *lc_all, *lc_ctype, *lang;
        Charset charset;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Charset::cp437},
        {"", "", "", Charset::cp437},
        {nullptr, nullptr, "en_US.UTF-8", Charset::utf8},
        {nullptr, nullptr, "de_DE.utf8", Charset::utf8},
        {nullptr, nullptr, "C.Utf-8", Charset::utf8},
        {nullptr, nullptr, "xx.UTF8", Charset::utf8},
        {nullptr, nullptr, "en_US.ISO-8859-1", Charset::cp437},
        {nullptr, nullptr, "en_US.UTF-16", Charset::cp437},
        {"C", nullptr, "en_US.UTF-8", Charset::cp437},  // LC_ALL wins
        {"", "C.UTF-8", "C", Charset::utf8},            // empty is unset
        {nullptr, "POSIX", "C.UTF-8", Charset::cp437},
        {"en_GB.UTF-8", "C", "C", Charset::utf8},
    };
    for (const Case &c : cases) {
        // An unset variable is a null pointer and an empty one prints as nothing, so the trace
        // gives them different texts.
        SCOPED_TRACE(testing::Message()
                     << (c.lc_all ? c.lc_all : "(unset)") << " / "
                     << (c.lc_ctype ? c.lc_ctype : "(unset)") << " / "
                     << (c.lang ? c.lang : "(unset)"));
        EXPECT_EQ(zarv::output_charset(c.lc_all, c.lc_ctype, c.lang), c.charset);
    }
}

TEST(Output, OwnGlyphsAreConvertedUserWordsAreNot)
{
    // The same bytes as glyphs of ours and inside a user's word.
    const char *word = "\xC9\xF8\xC3\xA9";  // also a UTF-8 e-acute at the end
    std::string cp437, utf8;
    // The bytes of the format string are glyphs and the bytes put in for %s are not. Under utf8
    // the format's 0xF8 becomes U+00B0, while the 0xF8 inside the word comes out as the same
    // single byte.
    zarv::put_echo(cp437, Charset::cp437, "\xBA>%s<\xF8\n", word);
    zarv::put_echo(utf8, Charset::utf8, "\xBA>%s<\xF8\n", word);
    EXPECT_EQ(cp437, "\xBA>\xC9\xF8\xC3\xA9<\xF8\n");
    EXPECT_EQ(utf8, "\u2551>\xC9\xF8\xC3\xA9<\u00B0\n");
}

TEST(Output, WordsHeldAsUtf8BecomeCodePage437Characters)
{
    struct Case {
        const char *word, *bytes;
    };
    const Case cases[] = {
        {"JJ00AA", "JJ00AA"},
        {"caf\xC3\xA9 \xC3\x84 \xC3\x9F", "caf\x82 \x8E \xE1"},  // é, Ä, ß
        {"\xE2\x95\x94\xC2\xB0\xC2\xA0", "\xC9\xF8\xFF"},         // ╔, °, no-break space
        {"\xE2\x82\xAC \xF0\x9F\x93\xA1", "? ?"},                  // €, an antenna: none
        {"\xC3", "?"},                                             // cut short
        {"\xFF\xC3x", "??x"},
        {"\xE0\x80\xAF", "???"},                                    // overlong "/"
        {"\xED\xA0\x80", "???"},                                    // a surrogate
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.word));
        std::string out;
        // The format's own 0xBA is already a code page 437 byte and must come out unchanged; the
        // word alone is decoded.
        zarv::put_echo(out, Charset::cp437_of_utf8, "\xBA>%s<\n", c.word);
        EXPECT_EQ(out, std::string("\xBA>") + c.bytes + "<\n");
    }
}

// Upper-casing eight bytes at once is upper_letter on each: every byte
// value, in every place of the word, beside every other.
TEST(Upper, AWordOfBytesIsUpperCasedAsEachByteIs)
{
    // The byte c stands at one place and d fills the other seven. The values of d lie at the edges
    // where word-wide arithmetic could carry into a neighbour: either side of a and z, either side
    // of 0x80, and 0xE1 and 0xFA, which are a and z with the top bit set.
    for (int c = 0; c < 256; ++c)
        for (int d : {0, 0x60, 0x61, 0x7A, 0x7B, 0x7F, 0x80, 0xE1, 0xFA, 0xFF}) {
            for (int at = 0; at < 8; ++at) {
                unsigned char in[8], want[8];
                for (int i = 0; i < 8; ++i)
                    in[i] = static_cast<unsigned char>(i == at ? c : d);
                for (int i = 0; i < 8; ++i)
                    want[i] = static_cast<unsigned char>(zarv::upper_letter(static_cast<char>(in[i])));
                uint64_t word;
                // Copying by memcpy avoids alignment and aliasing trouble. The result is compared
                // in memory order too, so the machine's byte order does not matter.
                std::memcpy(&word, in, 8);
                word = zarv::upper_letters(word);
                ASSERT_EQ(std::memcmp(&word, want, 8), 0) << c << " " << d << " " << at;
            }
        }
}

// Runs the command in-process, as main does, at `now`.
struct Outcome {
    std::string out, err;
    int status;
};

// The words come without the program's name, which is put in front here. Two words give an argc of
// 3 and four pointers, the last one null as main would have it. The pointers refer to the strings
// in words, which outlive the call.
Outcome run(const std::vector<std::string> &words, const char *ownzarv, Charset charset,
            std::time_t now)
{
    std::vector<const char *> argv{"zarv"};
    for (const std::string &w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    Outcome r;
    r.status = zarv::run_command(static_cast<int>(words.size()) + 1, argv.data(), ownzarv,
                                 charset, now, r.out, r.err);
    return r;
}

// 2026-09-06 12:00 UTC, a Sunday.
constexpr std::time_t sunday = 1788696000;

TEST(HomeLocator, TheUsageTextShowsItsFirstSixBytesUpperCased)
{
    struct Case {
        const char *ownzarv;
        const char *home;
    };
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"jo40hc", "JO40HC"},
        {"io91", "IO91"},
        {"jo40hcxyz", "JO40HC"},
        {"\xE9o40h\xC3\xA9", "\xE9O40H\xC3"},  // only a..z change; cut by bytes
        {"a-b_c{", "A-B_C{"},
    };
    // Unset and empty both show as "><". The cut counts bytes, so the sixth byte of the accented
    // case is 0xC3 and its partner 0xA9 is dropped, splitting a character.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ownzarv ? c.ownzarv : "(unset)");
        const Outcome r = run({}, c.ownzarv, Charset::cp437, sunday);
        EXPECT_EQ(r.status, zarv::exit_usage);
        // The brackets are part of the text searched for, so a locator left too long would not
        // match.
        EXPECT_NE(r.out.find(std::string("             >") + c.home + "< to Locator.\n"),
                  std::string::npos)
            << r.out;
    }
}

TEST(RunCommand, CommandLineRows)
{
    for (Charset charset : both)
        for (const CommandRow &row : command_rows()) {
            SCOPED_TRACE(testing::Message() << row.name << ", " << charset_name(charset));
            // A row without OWNZARV passes null, which keeps unset apart from set but empty.
            const auto home = row.env.find("OWNZARV");
            Outcome r = run(row.words, home != row.env.end() ? home->second.c_str() : nullptr,
                            charset, sunday);
            // The local date of that noon, whatever the time zone.
            const std::string rule = charset == Charset::utf8 ? "\u2551 " : "\xBA ";
            // The ten bytes after the first rule and space are the date, and "Sun Sep 06" is ten
            // bytes long, so the box keeps its width. Without this a zone at UTC+14, where that
            // noon is 02:00 on Monday, would fail. The rule takes two bytes in cp437 and four in
            // utf8, hence rule.size().
            if (row.dated && r.out.find(rule) != std::string::npos)
                r.out.replace(r.out.find(rule) + rule.size(), 10, "Sun Sep 06");
            EXPECT_EQ(r.out, row_expected(row.out, charset));
            EXPECT_EQ(r.err, row_expected(row.err, charset));
            EXPECT_EQ(r.status, row.status);
        }
}

TEST(RunCommand, DateStampOfAnyCalendarDay)
{
    // Noon UTC on each day, so that the local date is that day nearly
    // everywhere.
    struct Case {
        std::time_t when;
        const char *stamp;
    };
    const Case cases[] = {
        {1788696000, "Sun Sep 06"},  // 2026-09-06
        {1798718400, "Thu Dec 31"},  // 2026-12-31
        {1767268800, "Thu Jan 01"},  // 2026-01-01
        {1330516800, "Wed Feb 29"},  // 2012-02-29
        {43200, "Thu Jan 01"},       // 1970-01-01
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stamp);
        const Outcome r = run({"IO91WM", "JO40HC"}, nullptr, Charset::cp437, c.when);
        // Searching from 1 skips a line break that opens the output, so the match ends the box's
        // top line and the stamp's line follows. The 18 bytes are the rule and a space, the ten of
        // the date, two spaces, a rule and three spaces.
        EXPECT_EQ(r.out.substr(r.out.find('\n', 1) + 1, 18),
                  std::string("\xBA ") + c.stamp + "  \xBA   ");
    }
}

}  // namespace
