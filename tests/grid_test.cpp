// Pairs of six-character locators are answered from the grid's tables and
// written the quick way; every other answer the general way. Both ways
// must give the same bytes: a large random batch of every kind of line is
// answered by each format as it is, and by the same format with its quick
// way taken out.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/format/format.hpp"
#include "cli/run/batch.hpp"
#include "cli/run/options.hpp"
#include "cli/settings.hpp"
#include "cli/streams.hpp"

namespace {

// A random word of each kind a batch line may hold.
struct Words {
    std::mt19937_64 rng{20261222};

    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    // A locator of `length` characters, each letter of either case.
    std::string locator(int length)
    {
        static const int ranges[] = {18, 18, 10, 10, 24, 24, 10, 10, 24, 24};
        std::string text;
        for (int i = 0; i < length; ++i) {
            const int r = ranges[i], v = below(r);
            char c = static_cast<char>(r == 10 ? '0' + v : 'A' + v);
            if (r != 10 && below(3) == 0)
                c = static_cast<char>(c - 'A' + 'a');
            text += c;
        }
        return text;
    }

    // The six-character locator whose centre is opposite that of `text`.
    static std::string opposite(const std::string &six)
    {
        auto index = [&](int at, int scale) {
            const char c = six[static_cast<size_t>(at)];
            return (c >= 'a' ? c - 'a' : c >= 'A' ? c - 'A' : c - '0') * scale;
        };
        const int column = (index(0, 240) + index(2, 24) + index(4, 1) + 2160) % 4320;
        const int row = 4319 - (index(1, 240) + index(3, 24) + index(5, 1));
        const char text[] = {static_cast<char>('A' + column / 240), static_cast<char>('A' + row / 240),
                             static_cast<char>('0' + column / 24 % 10),
                             static_cast<char>('0' + row / 24 % 10),
                             static_cast<char>('A' + column % 24),
                             static_cast<char>('A' + row % 24), '\0'};
        return text;
    }

    std::string word()
    {
        switch (below(16)) {
        case 0: return locator(2 * (1 + below(5)));         // any length
        case 1: return "-";
        case 2: return "SA00AA";                             // a field out of range
        case 3: return locator(6).substr(0, 5) + "Y";        // a subsquare out of range
        case 4: return locator(6) + "0";                     // seven characters
        case 5: return "\"q,\xC3\xA9\x01\xFF";               // bytes to quote or escape
        default: return locator(6);
        }
    }

    std::string separator()
    {
        static const char *const separators[] = {" ", "  ", "\t", ",", ", "};
        return separators[below(5)];
    }

    // One line of input, its end included.
    std::string line()
    {
        std::string text;
        const int kind = below(20);
        if (kind == 0)
            text = "";
        else if (kind == 1)
            text = "# " + locator(6);
        else if (kind == 2)
            text = word();
        else if (kind == 3) {
            const std::string a = locator(6);
            text = a + separator() + (below(2) ? a : opposite(a));  // the same, or opposite
        } else {
            const int count = kind == 4 ? 3 + below(3) : 2;
            for (int i = 0; i < count; ++i)
                text += (i > 0 ? separator() : "") + word();
        }
        if (below(10) == 0)
            text += " # " + word();
        return text + (below(8) == 0 ? "\r\n" : "\n");
    }
};

struct Input {
    const std::string &text;
    size_t at = 0;
};

long read_input(void *context, char *buffer, unsigned long size)
{
    Input &in = *static_cast<Input *>(context);
    // Short reads of odd sizes, so that lines are split between them.
    const size_t n = std::min<size_t>({size, in.text.size() - in.at, 4093});
    in.text.copy(buffer, n, in.at);
    in.at += n;
    return static_cast<long>(n);
}

// The quick way of the format under test, and how many answers it wrote.
bool (*quick_way)(long, const zarv::GridPair &, const zarv::Settings &, zarv::Sink &);
long quick_answers;

bool counted_quick_way(long line, const zarv::GridPair &pair, const zarv::Settings &settings,
                       zarv::Sink &out)
{
    const bool written = quick_way(line, pair, settings, out);
    quick_answers += written ? 1 : 0;
    return written;
}

struct Outcome {
    std::string out;
    int status;
};

Outcome run(zarv::Settings settings, const std::string &input)
{
    Input in{input};
    zarv::Streams streams;
    streams.read = read_input;
    streams.context = &in;
    Outcome r;
    r.status = zarv::run_batch(settings, streams);
    r.out = streams.out;
    return r;
}

TEST(QuickWay, SameBytesAsTheGeneralWayForEveryKindOfLine)
{
    Words words;
    std::string input;
    for (int i = 0; i < 60000; ++i)
        input += words.line();
    // Lines of A alone, for --from.
    std::string singles;
    for (int i = 0; i < 20000; ++i)
        singles += (i % 9 == 0 ? words.word() : words.locator(6)) + "\n";

    const std::vector<std::vector<const char *>> option_sets = {
        {"--format=csv"},
        {"--format=json"},
        {"--format=csv", "--units=mi"},
        {"--format=json", "--units=nmi"},
        {"--format=csv", "--from=io91wm"},
        {"--format=json", "--from=-"},
        {"--format=csv", "--from=-", "--units=nmi"},
        {"--format=json", "--from=JJ00"},
        {"--format=csv", "--earth=6371"},
        // Distances too small for the quick way's numbers: the general way
        // writes those.
        {"--format=json", "--earth=0.0001", "--units=mi"},
        {"--format=csv", "--earth=wgs84"},
        {"--format=json", "--earth=wgs84", "--from=-"},
    };
    for (const char *ownzarv : {"jo40hc", "JO40", static_cast<const char *>(nullptr)}) {
        for (const std::vector<const char *> &options : option_sets) {
            std::vector<const char *> argv = {"zarv", "--batch"};
            argv.insert(argv.end(), options.begin(), options.end());
            zarv::Settings quick;
            std::string error;
            ASSERT_TRUE(zarv::read_options(static_cast<int>(argv.size()), argv.data(), quick,
                                           error))
                << error;
            quick.ownzarv = ownzarv;
            quick_way = quick.format->grid_pair;
            ASSERT_NE(quick_way, zarv::unset::grid_pair);
            zarv::Format general_format = *quick.format, quick_format = *quick.format;
            general_format.grid_pair = zarv::unset::grid_pair;
            quick_format.grid_pair = counted_quick_way;
            zarv::Settings general = quick;
            general.format = &general_format;
            quick.format = &quick_format;
            quick_answers = 0;

            const std::string &lines = quick.from != nullptr ? singles : input;
            SCOPED_TRACE(testing::PrintToString(options) + " OWNZARV=" +
                         (ownzarv ? ownzarv : "(unset)"));
            const Outcome want = run(general, lines), got = run(quick, lines);
            ASSERT_EQ(got.status, want.status);
            ASSERT_EQ(got.out.size(), want.out.size());
            ASSERT_TRUE(got.out == want.out);
            // Most lines took the quick way, but for a station A of
            // another length, or distances all below what it writes,
            // which none did.
            const std::string a = quick.from == nullptr ? "IO91WM"
                                  : std::string(quick.from) == "-" ? (ownzarv ? ownzarv : "")
                                                                   : quick.from;
            if (a.size() == 6 && quick.earth.radius_km != 0.0001)
                EXPECT_GT(quick_answers, 10000);
            else
                EXPECT_EQ(quick_answers, 0);
        }
    }
}

}  // namespace
