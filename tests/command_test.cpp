#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "cli/command.hpp"
#include "tests/expected.hpp"

namespace {

using zarv::Charset;

constexpr Charset both[] = {Charset::cp437, Charset::utf8};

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
        zarv::put_echo(out, Charset::cp437_of_utf8, "\xBA>%s<\n", c.word);
        EXPECT_EQ(out, std::string("\xBA>") + c.bytes + "<\n");
    }
}

TEST(HomeLocator, FirstSixBytesUpperCased)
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ownzarv ? c.ownzarv : "(unset)");
        char home[zarv::table_home_length + 1] = "XXXXXX";
        zarv::home_locator(c.ownzarv, home);
        EXPECT_STREQ(home, c.home);
    }
}

std::tm sunday_6_september()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 8;
    t.tm_mday = 6;
    t.tm_wday = 0;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 59;
    return t;
}

TEST(ShowDistance, WholeTableInBothCharacterSets)
{
    struct Case {
        const char *a, *b, *ownzarv;
        const char *expected;
    };
    const Case cases[] = {
        {"io91wm", "jo40hc", nullptr, "table-io91wm-jo40hc"},
        {"-", "JO40HC", "io91wm", "table-io91wm-jo40hc"},
        {"-", "JO40HC", "IO91WMXX", "table-io91wm-jo40hc"},
        {"JJ00AA", "JJ00AB", nullptr, "table-jj00aa-jj00ab"},
    };
    for (Charset charset : both)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " "
                                            << charset_name(charset));
            std::string out = "\n";  // the command's own blank line
            EXPECT_EQ(zarv::show_distance(c.a, c.b, c.ownzarv,
                                          sunday_6_september(), charset, out),
                      zarv::exit_report);
            EXPECT_EQ(out, expected(c.expected, charset));
        }
}

TEST(ShowDistance, RefusalsNameTheFirstBadLocatorOrTheSameOne)
{
    struct Case {
        const char *a, *b, *ownzarv;
        const char *out;
    };
    const Case cases[] = {
        {"XX00AA", "YY00AA", nullptr, "\aError in locator >XX00AA<.\n"},
        {"JJ00AA", "YY00AA", nullptr, "\aError in locator >YY00AA<.\n"},
        {"JJ00AA", "-", "JJ00AB", "\aError in locator >-<.\n"},
        {"-", "JJ00AA", nullptr, "\aError in locator ><.\n"},
        {"-", "JJ00AA", "", "\aError in locator ><.\n"},
        {"-", "JJ00AA", "jj00", "\aError in locator >JJ00<.\n"},
        {"-", "jo40hc", "jo40hc", "Locators are the same.\n"},
        {"jo40hc", "JO40HC", nullptr, "Locators are the same.\n"},
        {"--", "JO40HC", "jo40hc", "\aError in locator >--<.\n"},
    };
    for (Charset charset : both)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " "
                                            << charset_name(charset));
            std::string out;
            EXPECT_EQ(zarv::show_distance(c.a, c.b, c.ownzarv,
                                          sunday_6_september(), charset, out),
                      zarv::exit_refused);
            EXPECT_EQ(out, c.out);
        }
}

TEST(ShowDistance, DateStampOfAnyCalendarDay)
{
    struct Case {
        int wday, mon, mday;
        const char *stamp;
    };
    const Case cases[] = {
        {0, 8, 6, "Sun Sep 06"},  {6, 11, 31, "Sat Dec 31"},
        {1, 0, 1, "Mon Jan 01"},  {3, 1, 29, "Wed Feb 29"},
        // Out of any calendar: still ten characters, the frame intact.
        {9, -1, 123, "??? ??? 12"},
    };
    for (const Case &c : cases) {
        std::tm t = sunday_6_september();
        t.tm_wday = c.wday;
        t.tm_mon = c.mon;
        t.tm_mday = c.mday;
        std::string out;
        zarv::show_distance("IO91WM", "JO40HC", nullptr, t, Charset::cp437, out);
        EXPECT_EQ(out.substr(out.find('\n') + 1, 18),
                  std::string("\xBA ") + c.stamp + "  \xBA   ");
    }
}

}  // namespace
