// The built zarv run as a process: exact output bytes, standard error and
// exit status for rows of words and environment.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/expected.hpp"
#include "tests/rows.hpp"

namespace {

using zarv::Charset;

// How the child's descriptor 1 is set up: `pipe` is captured in Result::out, `full` is /dev/full,
// where a write fails with ENOSPC, `closed` leaves no descriptor, so a write fails with EBADF, and
// `broken` is a pipe without a reader, where a write raises SIGPIPE. For the last three
// Result::out comes back empty.
enum class Stdout { pipe, full, closed, broken };

constexpr Charset both_charsets[] = {Charset::cp437, Charset::utf8};

struct Result {
    std::string out, err;
    // Stays -1 until run() has waited for the child. On Linux a death by SIGPIPE, signal 13, is
    // stored as 141.
    int status = -1;  // exit status, or 128 + signal
    long max_rss_kib = 0;  // the largest resident set of the run
};

// Reads `fd` until the end of the pipe and then closes it, so the caller must not use `fd` again.
// The end comes when the last write end is closed, which is why run() closes its own copies first.
std::string drain(int fd)
{
    std::string text;
    char buf[65536];
    ssize_t n;
    // Zero is the end of the pipe and a negative count an error; both end the loop with what has
    // been read so far. The count is given to append(), so NUL bytes in the output survive.
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Runs zarv with exactly these words and environment, nothing inherited,
// and `input` (a file's path, or empty: none) as standard input.
Result run(const std::vector<std::string> &words,
           const std::vector<std::string> &env, Stdout where = Stdout::pipe,
           const std::string &input = "")
{
    // execve() takes arrays of plain char pointers, hence the casts. The pointers lead into
    // `words` and `env`, which the caller keeps alive for the whole call, so nothing is copied.
    std::vector<char *> argv{const_cast<char *>("zarv")};
    for (const std::string &w : words)
        argv.push_back(const_cast<char *>(w.c_str()));
    // execve() finds the end of both arrays by a null pointer, not by a count.
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        std::abort();
    // The arrays are complete before the fork, so the child has only descriptors to arrange before
    // it becomes zarv.
    const pid_t pid = fork();
    if (pid == 0) {
        if (where == Stdout::pipe)
            dup2(out[1], 1);
        else if (where == Stdout::broken) {
            // A reader that has gone away; the signal is the usual end.
            int gone[2];
            // This pipe is made after the fork, so the parent holds no copy of its read end;
            // closing gone[0] below leaves it with no reader at all.
            if (pipe(gone) != 0)
                _exit(127);
            close(gone[0]);
            dup2(gone[1], 1);
            // An ignored signal stays ignored across execve(). Without this line a test run
            // started with SIGPIPE ignored would see a write error here in place of the death by
            // signal that the tests expect.
            signal(SIGPIPE, SIG_DFL);
        }
        else if (where == Stdout::full)
            dup2(open("/dev/full", O_WRONLY), 1);
        else
            close(1);
        // Standard error goes to its pipe in each of the four modes, so the message about a failed
        // standard output can still be read.
        dup2(err[1], 2);
        if (!input.empty())
            dup2(open(input.c_str(), O_RDONLY), 0);
        // The copies on 1 and 2 stay open; the original numbers are closed so that zarv does not
        // start with spare ends of the test's own pipes.
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        execve(ZARV_BINARY, argv.data(), envp.data());
        // Reached only if execve() fails. _exit() skips the exit handlers and the buffered output
        // copied from the test process, which would otherwise run or appear twice; 127 is the
        // shell's status for a command that could not be run.
        _exit(127);
    }
    // While the parent holds a write end, drain() would wait for an end of input that cannot come,
    // even after zarv has exited.
    close(out[1]);
    close(err[1]);
    Result r;
    // The output is read before the wait. A pipe holds a limited amount, so a child with more to
    // say would block in its write while the parent blocked in wait4().
    r.out = drain(out[0]);
    r.err = drain(err[0]);
    int wstatus = 0;
    rusage usage{};
    // wait4() reports the resource usage of this one child, where getrusage() would give a figure
    // over the children waited for so far.
    wait4(pid, &wstatus, 0, &usage);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.max_rss_kib = usage.ru_maxrss;
    return r;
}

// The environment entry that makes zarv write in `charset`. run() passes on nothing of the
// caller's environment, so this entry decides unless the test adds another locale variable.
const char *locale_of(Charset charset)
{
    return charset == Charset::utf8 ? "LANG=C.UTF-8" : "LC_ALL=C";
}

// The table's date, the ten characters after the first rule, replaced by
// that of the fixtures.
std::string undated(std::string out, Charset charset)
{
    // The vertical double rule and the blank after it: three bytes and one in UTF-8, one byte and
    // one in code page 437. The size of this string is therefore the distance from the rule to the
    // date.
    const std::string rule = charset == Charset::utf8 ? "\u2551 " : "\xBA ";
    const size_t at = out.find(rule);
    // Text without a rule, or too short to hold a date after it, is returned as it is, so the
    // comparison shows what zarv really wrote. Ten bytes replace ten, which leaves the rest of the
    // table in place.
    if (at != std::string::npos && at + rule.size() + 10 <= out.size())
        out.replace(at + rule.size(), 10, "Sun Sep 06");
    return out;
}

// Runs each row of the shared table in both character sets and compares the two streams and the
// status. The row's texts are converted to the character set by row_expected(), so a row is
// written once.
TEST(Binary, CommandLineRows)
{
    for (Charset charset : both_charsets)
        for (const CommandRow &row : command_rows()) {
            SCOPED_TRACE(testing::Message() << row.name << ", " << charset_name(charset));
            // The locale comes first and the row's own variables after it; together they are the
            // whole environment of the run.
            std::vector<std::string> env{locale_of(charset)};
            for (const auto &[name, value] : row.env)
                env.push_back(name + "=" + value);
            const Result r = run(row.words, env);
            // Only a row marked as dated has its date replaced. In other rows a ten-byte patch
            // could hide a difference.
            EXPECT_EQ(row.dated ? undated(r.out, charset) : r.out,
                      row_expected(row.out, charset));
            EXPECT_EQ(r.err, row_expected(row.err, charset));
            EXPECT_EQ(r.status, row.status);
        }
}

// A word of 100,000 letters must come back complete and in upper case inside the error message,
// which a fixed-size message buffer would cut. The length stays below the 128 KiB that Linux
// allows for a single argument.
TEST(Binary, LongWordsAreEchoedWhole)
{
    const std::string long_word(100000, 'q');
    for (Charset charset : both_charsets) {
        const Result r = run({long_word}, {locale_of(charset)});
        EXPECT_EQ(r.out, "\n\aError in locator >" + std::string(100000, 'Q') + "<.\n");
        EXPECT_EQ(r.status, 1);
    }
}

// The ten-character date stamp the table should carry at time `t`.
std::string stamp_at(std::time_t t)
{
    std::tm local{};
    // UTC, because the runs compared with this stamp are started with TZ=UTC. The time zone of the
    // machine must not enter into it.
    gmtime_r(&t, &local);
    char text[16];
    // Abbreviated weekday and month and a two-digit day, such as "Sun Sep 06": ten characters and
    // the final NUL, within the sixteen bytes of the buffer.
    std::strftime(text, sizeof text, "%a %b %d", &local);
    return text;
}

TEST(Binary, TableIsDatedToday)
{
    // Three ways to ask for one table: lower-case words, '-' standing for the OWNZARV set below,
    // and upper-case words followed by three more that change nothing. All three are compared with
    // the same fixture.
    const std::vector<std::string> commands[] = {{"io91wm", "jo40hc"},
                                                 {"-", "jo40hc"},
                                                 {"IO91WM", "JO40HC", "x", "y", "z"}};
    for (Charset charset : both_charsets)
        for (const std::vector<std::string> &words : commands) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(words) << ", "
                                            << charset_name(charset));
            // The clock is read on both sides of the run. If midnight passes in between, either
            // day's stamp is right, and the test accepts both.
            const std::time_t before = std::time(nullptr);
            Result r = run(words, {"TZ=UTC", "OWNZARV=io91wm", locale_of(charset)});
            const std::time_t after = std::time(nullptr);
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");

            // The stamp follows the first line and a rule and a blank.
            const std::string rule = charset == Charset::utf8 ? "\u2551 " : "\xBA ";
            // The output begins with a line end at index 0, so the search from 1 finds the end of
            // the first visible line. One past it the second line begins, and the date follows its
            // rule and blank: in code page 437, two bytes into that line.
            const size_t at = r.out.find('\n', 1) + 1 + rule.size();
            // Fatal, because substr() and replace() below need the ten bytes to be there.
            ASSERT_LT(at + 10, r.out.size());
            const std::string stamp = r.out.substr(at, 10);
            EXPECT_TRUE(stamp == stamp_at(before) || stamp == stamp_at(after)) << stamp;

            // With the date checked on its own, the fixture's date is put in its place, and the
            // rest of the table must match byte for byte.
            r.out.replace(at, 10, "Sun Sep 06");
            EXPECT_EQ(r.out, expected("table-io91wm-jo40hc", charset));
        }
}

// A German locale, whose decimal separator is a comma, built once for the
// whole run of the tests by the fixture locale.comma; empty where
// localedef could not build it.
std::string comma_locale()
{
    // A successful stat() of the locale's directory is the whole test; on failure the empty string
    // tells the callers to skip.
    struct stat st{};
    const std::string dir = ZARV_LOCALE_DIR;
    return stat((dir + "/de_DE.UTF-8").c_str(), &st) == 0 ? dir : std::string();
}

TEST(Binary, TableKeepsItsDecimalPointUnderACommaLocale)
{
    if (comma_locale().empty())
        GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
    // LOCPATH makes the C library look for the locale in the build's own directory, so the test
    // does not depend on which locales the machine has installed.
    Result r = run({"IO91WM", "JO40HC"},
                   {"LOCPATH=" + comma_locale(), "LC_ALL=de_DE.UTF-8", "TZ=UTC"});
    EXPECT_EQ(r.status, 0);
    // Under this locale a printf-style conversion that follows LC_NUMERIC would give "633,9". The
    // blanks before the number pin its column as well.
    EXPECT_NE(r.out.find("    633.9 km"), std::string::npos) << r.out;
}

TEST(Binary, DataFormatsKeepTheirDecimalPointUnderACommaLocale)
{
    if (comma_locale().empty())
        GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
    for (const char *format : {"--format=json", "--format=csv"}) {
        SCOPED_TRACE(format);
        const std::vector<std::string> words = {format, "--units=mi", "IO91WM", "JO40HC12"};
        // The run in the C locale is the reference: the other must give the same bytes, whatever
        // they are.
        const Result plain = run(words, {"LC_ALL=C"});
        const Result comma = run(words, {"LOCPATH=" + comma_locale(), "LC_ALL=de_DE.UTF-8"});
        EXPECT_EQ(comma.status, 0);
        EXPECT_EQ(comma.out, plain.out);
        // Shows that the compared outputs hold a decimal number at all; two outputs without one
        // would be equal and prove nothing. The value is the centre latitude of IO91WM, midway
        // between 51.5 and 51.541666666666664.
        EXPECT_NE(plain.out.find("51.520833333333336"), std::string::npos) << plain.out;
    }
}

TEST(Binary, HelpStartsWithTheUsageText)
{
    for (Charset charset : both_charsets) {
        const Result help = run({"--help"}, {"OWNZARV=jo40hc", locale_of(charset)});
        // Keeps the text before the options together with its own line end, the first of the two.
        // If the heading is missing, find() gives npos, adding 1 wraps to 0, and an empty string
        // is compared, which shows up as a difference from the usage text.
        EXPECT_EQ(help.out.substr(0, help.out.find("\n\nOptions:\n") + 1),
                  expected("usage-jo40hc", charset));
        EXPECT_EQ(help.status, 0);
    }
}

// Status 3 must take precedence over whatever the run would otherwise have returned. The rows
// therefore mix good answers with a locator that does not exist, the bare usage text, help,
// version and the data formats.
TEST(Binary, UndeliveredOutputIsNeverSuccess)
{
    const std::vector<std::string> modes[] = {
        {}, {"JJ00AA"}, {"IO91WM", "JO40HC"}, {"SA00AA"}, {"JJ00AA", "jj00aa"},
        {"--help"}, {"--version"}, {"--format=json", "IO91WM", "JO40HC"},
        {"--format=csv", "JO"}, {"--long-path", "IO91WM", "JO40HC"}};
    for (const std::vector<std::string> &words : modes) {
        SCOPED_TRACE(testing::PrintToString(words));
        Result full = run(words, {"LC_ALL=C"}, Stdout::full);
        EXPECT_EQ(full.status, 3);
        EXPECT_EQ(full.err, "zarv: write error: No space left on device\n");

        Result closed = run(words, {"LC_ALL=C"}, Stdout::closed);
        EXPECT_EQ(closed.status, 3);
        EXPECT_EQ(closed.err, "zarv: write error: Bad file descriptor\n");

        // No message is looked for here: the signal ends the process before it could write one.
        Result broken = run(words, {"LC_ALL=C"}, Stdout::broken);
        EXPECT_EQ(broken.status, 128 + SIGPIPE);
    }
}

TEST(Binary, ARefusalOnStandardErrorIsAUsageErrorWhateverStandardOutputIs)
{
    // A bad option, a refusal and the usage text of a data format go to
    // standard error and leave nothing for standard output: status 2, and
    // only their message, though standard output is closed or full. The
    // usage text of the table goes to standard output, and where it
    // cannot be written that is a write error, with an option or without.
    const struct {
        std::vector<std::string> words;
        // The status when standard output is closed or full. With a working pipe each of these
        // rows gives 2.
        int status;
        // The exact text on standard error; empty means that the row does not pin it, and only the
        // comparison with the piped run or the write error applies.
        std::string err;
    } cases[] = {
        {{"--bogus"}, 2, "zarv: unrecognized option '--bogus'\nTry 'zarv --help' for more information.\n"},
        {{"--units=parsec", "IO91WM"}, 2,
         "zarv: invalid value 'parsec' for option '--units'; valid values are km, mi, nmi\n"
         "Try 'zarv --help' for more information.\n"},
        {{"--sun", "--long-path", "IO91WM"}, 2,
         "zarv: --sun and --long-path do not go together\nTry 'zarv --help' for more "
         "information.\n"},
        {{"--format=json"}, 2, ""},  // the usage text, on standard error
        {{"--units=km"}, 3, ""},     // the usage text, on standard output
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        // The run with a working standard output supplies the message that the other two must
        // repeat.
        const Result piped = run(c.words, {"LC_ALL=C"}, Stdout::pipe);
        EXPECT_EQ(piped.status, 2);
        for (Stdout where : {Stdout::closed, Stdout::full}) {
            const Result r = run(c.words, {"LC_ALL=C"}, where);
            EXPECT_EQ(r.status, c.status);
            const std::string written =
                where == Stdout::closed ? "zarv: write error: Bad file descriptor\n"
                                        : "zarv: write error: No space left on device\n";
            // Status 2 means that nothing was meant for standard output, so the message is the
            // same as with a pipe. Otherwise the write error is the only thing said: `--units=km`
            // alone changes from 2 to 3 in this way.
            EXPECT_EQ(r.err, c.status == 2 ? piped.err : written);
            if (!c.err.empty()) {
                EXPECT_EQ(r.err, c.err);
            }
        }
    }
}

// The bytes of a file, unchanged by any text conversion. A file that cannot be opened gives an
// empty string, not an error, so a missing fixture shows up as a failed comparison.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string batch_dir = ZARV_BATCH_DIR;

TEST(Batch, FixturesGiveTheirExactAnswers)
{
    struct Case {
        std::vector<std::string> words;
        // File names inside batch_dir: what goes to standard input and what must come out.
        const char *input, *expected;
    };
    // The first two rows share an expected file, since --batch without a format writes CSV. Others
    // put the options in another order, or give a value as a word of its own, and must give the
    // same kind of answer.
    const Case cases[] = {
        {{"--batch"}, "pairs.txt", "pairs.csv"},
        {{"--format=csv", "--batch"}, "pairs.txt", "pairs.csv"},
        {{"--batch", "--format", "json"}, "pairs.txt", "pairs.jsonl"},
        {{"--batch"}, "coordinates.txt", "coordinates.csv"},
        {{"--batch", "--format=json"}, "coordinates.txt", "coordinates.jsonl"},
        {{"--batch", "--locate", "--precision=8"}, "positions.txt", "positions.csv"},
        {{"--precision", "8", "--batch", "--locate", "--format=json"}, "positions.txt",
         "positions.jsonl"},
        {{"--batch", "--locate", "--format=json"}, "notations.txt", "notations.jsonl"},
        {{"--batch", "--locate", "--precision=10"}, "notations.txt", "notations.csv"},
    };
    for (Charset charset : both_charsets)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(c.words) << " < "
                                            << c.input << ", " << charset_name(charset));
            // The home locator is set for lines that use '-'. The expected file does not depend on
            // the character set, so batch output must be the same bytes under both locales.
            const Result r = run(c.words, {"OWNZARV=io91wm", locale_of(charset)},
                                 Stdout::pipe, batch_dir + "/" + c.input);
            EXPECT_EQ(r.out, read_file(batch_dir + "/" + c.expected));
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, 1);  // every fixture holds a bad line
        }
}

// A scratch file that goes away with the test.
struct Scratch {
    // Belongs to this object: the destructor removes the file. Keep the object in scope until the
    // run that reads it has ended, and do not copy it, since the copy's end would remove the file
    // as well.
    std::string path;
    explicit Scratch(const std::string &text)
    {
        // mkstemp() writes the chosen name over the X's, so this must be a writable array, and
        // `path` can be set only after the call.
        char name[] = "/tmp/zarv-batch-XXXXXX";
        const int fd = mkstemp(name);
        path = name;
        // The stream takes over the descriptor, so fclose() both flushes the text and closes the
        // file before zarv opens it by name.
        std::FILE *f = fdopen(fd, "wb");
        // The size is passed on its own, so an input with a NUL byte in it is written whole.
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    ~Scratch() { std::remove(path.c_str()); }
};

TEST(Batch, StatusesAndTheEdgesOfTheInput)
{
    struct Case {
        const char *name;
        std::vector<std::string> words;
        std::string input, out;
        int status;
    };
    const std::string header = "line,locator,latitude,longitude,south,north,west,east,error\n";
    const std::string pair_header =
        "line,a,b,latitude_a,longitude_a,latitude_b,longitude_b,distance_km,bearing_ab,"
        "bearing_ba,long_path_distance_km,long_path_bearing_ab,long_path_bearing_ba,error\n";
    // What follows the line number for the locator JO: centre 55 north and 10 east, then its
    // bounds, 50 to 60 and 0 to 20. The last comma opens the empty error column.
    const std::string jo = "JO,55,10,50,60,0,20,\n";
    const Case cases[] = {
        {"every line answered", {"--batch"}, "JO\njo\n", header + "1," + jo + "2," + jo, 0},
        {"no final line end", {"--batch"}, "JO", header + "1," + jo, 0},
        {"a lone CR is kept", {"--batch"}, "JO\r\r\n", header + "1,\"JO\r\",,,,,,,invalid locator\n", 1},
        {"empty input", {"--batch"}, "", "", 0},
        {"only comments", {"--batch"}, "# a\n\n  #b\n", "", 0},
        {"a NUL byte", {"--batch", "--format=json"}, std::string("JO\0X\n", 5),
         "{\"line\":1,\"error\":\"invalid locator\",\"input\":\"JO\\u0000X\"}\n", 1},
        {"miscounts alone", {"--batch"}, "a b c\n",
         header + "1,,,,,,,,\"expected 1 word, got 3\"\n", 1},
        {"words that look like options", {"--batch"}, "--help\n",
         header + "1,--help,,,,,,,invalid locator\n", 1},
        {"a byte-order mark first", {"--batch"}, "\xEF\xBB\xBFJO\n\xEF\xBB\xBFJO\n",
         header + "1," + jo + "2,\xEF\xBB\xBFJO,,,,,,,invalid locator\n", 1},
        {"a byte-order mark alone", {"--batch"}, "\xEF\xBB\xBF", "", 0},
        {"comments after the words", {"--batch"}, "JO # home\nJO,#x y z\n#JO\nJO #\n",
         header + "1," + jo + "2," + jo + "4," + jo, 0},
        {"a # inside a word is no comment", {"--batch"}, "JO#\n",
         header + "1,JO#,,,,,,,invalid locator\n", 1},
        {"from a station", {"--batch", "--from", "IO91WM", "--format=json"}, "IO91WM\nJO JO\n",
         "{\"line\":1,\"a\":{\"locator\":\"IO91WM\",\"latitude\":51.520833333333336,"
         "\"longitude\":-0.125,\"south\":51.5,\"north\":51.541666666666664,"
         "\"west\":-0.16666666666666666,\"east\":-0.08333333333333333},\"b\":{\"locator\":"
         "\"IO91WM\",\"latitude\":51.520833333333336,\"longitude\":-0.125,\"south\":51.5,"
         "\"north\":51.541666666666664,\"west\":-0.16666666666666666,\"east\":"
         "-0.08333333333333333},\"distance_km\":0,\"bearing_ab\":null,\"bearing_ba\":null,"
         "\"long_path_distance_km\":40009,\"long_path_bearing_ab\":null,"
         "\"long_path_bearing_ba\":null}\n"
         "{\"line\":2,\"error\":\"expected 1 word, got 2\"}\n", 1},
        {"table refused", {"--batch", "--format=table"}, "JO\n", "", 2},
        {"a word is a file, here none", {"--batch", "JO"}, "JO\n", "", 3},
        {"bad station", {"--batch", "--from=-"}, "JO\n", "", 2},
        {"the home locator unset", {"--batch"}, "- JO\n",
         pair_header + "1,-,,,,,,,,,,,,OWNZARV is not set\n", 1},
        {"locate with from", {"--batch", "--locate", "--from=JO"}, "1 2\n", "", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Scratch input(c.input);
        const Result r = run(c.words, {"LC_ALL=C"}, Stdout::pipe, input.path);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        // Statuses 0 and 1 are told in the answers themselves and leave standard error empty; 2
        // and 3 must come with a message there.
        EXPECT_EQ(r.err.empty(), c.status < 2) << r.err;
    }
}

#ifndef ZARV_SANITIZED  // the sanitizers' shadow memory would dwarf it
// The peak resident set of zarv with `options` and `input` (a file),
// measured by a helper that forks zarv from a small process of its own (a
// fork carries the parent's size along).
long peak_kib(const std::string &options, const std::string &input, int status)
{
    // The measurement goes beside the input under a derived name, so it is unique whenever the
    // input's name is.
    const std::string rss = input + ".rss";
    // The shell does the redirection. Standard error takes both zarv's messages and the helper's
    // figure, which is why the figure has to be picked out below.
    const std::string command = std::string(ZARV_PEAK_RSS) + " " ZARV_BINARY " " + options +
                                " <" + input + " >/dev/null 2>" + rss;
    // system() returns a wait status, where an exit code stands in the second byte: an expected 1
    // is compared as 256. A death of the command's shell by a signal would not match either.
    EXPECT_EQ(std::system(command.c_str()), status << 8) << options;
    // The figure is the last line, after any message of zarv's own.
    std::string said = read_file(rss);
    // Searching from the last byte but one passes over the final line end. For "zarv: x\n5120\n"
    // the search finds the line end after x, and atol() reads 5120; where the figure is the only
    // line nothing is found and reading starts at 0.
    const size_t last = said.rfind('\n', said.size() >= 2 ? said.size() - 2 : 0);
    const long kib = std::atol(said.c_str() + (last == std::string::npos ? 0 : last + 1));
    std::remove(rss.c_str());
    return kib;
}

TEST(Batch, OneLongLineCostsItsLengthAndAFixedBuffer)
{
    // Whatever the line holds and however its echo grows (quotes doubled,
    // control bytes six times, bad bytes three), a line of L bytes costs
    // at most L and 8 MiB.
    const size_t length = 24u << 20;
    struct Case {
        const char *options;
        std::string line;
        int status;
    };
    const Case cases[] = {
        {"--batch", std::string(length, 'q'), 1},
        {"--batch", std::string(length, '"'), 1},
        {"--batch --format=json", std::string(length, '\x01'), 1},
        {"--batch --format=json", std::string(length, '\xFF'), 1},
        {"--batch --locate", "0." + std::string(length, '1') + " 0", 1},
        {"--batch --format=json --from=JO", std::string(length, '\\'), 1},
        {"--batch", std::string(length / 2, 'a') + " " + std::string(length / 2, 'b'), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        // A good line on either side of the long one: the bad line accounts for the status of 1,
        // and zarv has to go on after it.
        const Scratch input("JO\n" + c.line + "\nJO\n");
        // In KiB, 24,576 for the line and 8,192 for the rest: 32,768. An echo built up in memory
        // would go far past that, since a control byte grows to six: about 144 MiB for the third
        // row.
        EXPECT_LT(peak_kib(c.options, input.path, c.status),
                  static_cast<long>(length / 1024) + 8 * 1024);
    }
}
#endif

// CSV input (--columns): each input's first row is its header, the row's
// own fields come before the answer, and every fault of the input has an
// answer or a message of its own.
TEST(CsvInput, RowsAnsweredWithTheirFields)
{
    struct Case {
        const char *name;
        std::vector<std::string> words;
        std::string input, out;
        int status;
        std::string err = "";  // a part of standard error; empty: none at all
    };
    // The header's part after the input's own columns. In the output it stands behind "line" and
    // the names from the input.
    const std::string answer = "locator,latitude,longitude,south,north,west,east,error\n";
    const std::string jo = "JO,55,10,50,60,0,20,\n";
    // Seven commas, for the seven empty columns from `locator` to `east`. The error text is
    // appended directly after them.
    const std::string none = ",,,,,,,";  // an answer's columns at fault, before the error
    const Case cases[] = {
        {"a quoted comma", {"--batch", "--columns=Locator"},
         "Call,Locator,Name\nG4XYZ,JO,\"Smith, John\"\n",
         "line,Call,Locator,Name," + answer + "2,G4XYZ,JO,\"Smith, John\"," + jo, 0},
        {"as Excel writes it: a mark, semicolons, CR LF", {"--batch", "--columns=Locator"},
         "\xEF\xBB\xBF" "Call;Locator\r\nG4XYZ;JO\r\nF1AB;\"JO\"\r\n",
         "line,Call,Locator," + answer + "2,G4XYZ,JO," + jo + "3,F1AB,JO," + jo, 0},
        {"by number, any case, blanks around", {"--batch", "--columns=2"}, "a\tb\nx\t jo \n",
         "line,a,b," + answer + "2,x, jo ," + jo, 0},
        {"a name in another case", {"--batch", "--columns=grid"}, "GRID\nJO\n",
         "line,GRID," + answer + "2,JO," + jo, 0},
        {"an exact name before one in another case", {"--batch", "--columns=Grid"},
         "GRID,Grid\nxx,JO\n", "line,GRID,Grid," + answer + "2,xx,JO," + jo, 0},
        {"a separator given", {"--batch", "--columns=Grid", "--separator=;"}, "a,b;Grid\n1,2;JO\n",
         "line,\"a,b\",Grid," + answer + "2,\"1,2\",JO," + jo, 0},
        {"the answer's own names kept", {"--batch", "--columns=Grid"},
         "line,latitude,Grid,input_line\n7,8,JO,9\n",
         "line,input_line,input_latitude,Grid,input_line_2," + answer + "2,7,8,JO,9," + jo, 0},
        {"the line a row begins on", {"--batch", "--columns=1"},
         "Grid,Note\nJO,\"two\nlines\"\n\nJO,x\n",
         "line,Grid,Note," + answer + "2,JO,\"two\nlines\"," + jo + "5,JO,x," + jo, 0},
        {"too few fields", {"--batch", "--columns=c"}, "a,b,c\nx,y\nx,y,JO,z\n",
         "line,a,b,c," + answer + "2,x,y,," + none + "\"expected at least 3 fields, got 2\"\n" +
             "3,x,y,JO," + jo, 1},
        {"an empty field, or blanks", {"--batch", "--columns=2"}, "a,b\nx,\nx, \n",
         "line,a,b," + answer + "2,x,," + none + "invalid locator\n3,x, ," + none +
             "invalid locator\n", 1},
        {"a bad locator", {"--batch", "--columns=1"}, "Grid\nzz\n",
         "line,Grid," + answer + "2,zz,zz,,,,,,,invalid locator\n", 1},
        {"a quote never closed", {"--batch", "--columns=2"}, "Call,Grid\nG4XYZ,JO\nF1AB,\"JO\nx,y\n",
         "line,Call,Grid," + answer + "2,G4XYZ,JO," + jo + "3,F1AB,," + none +
             "a quoted field is not closed before the end of the input\n", 1},
        {"a header alone", {"--batch", "--columns=1"}, "Grid\r\n", "line,Grid," + answer, 1,
         "zarv: a header and no rows\n"},
        {"nothing", {"--batch", "--columns=1"}, "", "", 1, "zarv: no header row: the input is empty\n"},
        {"a header whose quote never closes", {"--batch", "--columns=1"}, "\"Grid\nJO\n", "", 1,
         "zarv: line 1: a quoted field of the header is not closed; its rows are not answered\n"},
        {"no such column", {"--batch", "--columns=Grid"}, "Call,Locator\nG4XYZ,JO\n", "", 2,
         "zarv: --columns: the header has no column 'Grid'; its columns are 'Call', 'Locator'\n"},
        {"a number past the header", {"--batch", "--columns=3"}, "Call,Locator\nG4XYZ,JO\n", "", 2,
         "column '3' is past the header's 2 columns"},
        {"column 0", {"--batch", "--columns=0"}, "Call\nG4XYZ\n", "", 2, "counted from 1"},
        {"a name of two columns in other cases", {"--batch", "--columns=Grid"}, "grid,GRID\nJO,JO\n",
         "", 2, "'Grid' is the name of 2 columns"},
        {"a pair", {"--batch", "--columns=B,A", "--format=json"}, "A,B\nJO,JO\n",
         "{\"line\":2,\"row\":{\"A\":\"JO\",\"B\":\"JO\"},\"a\":{\"locator\":\"JO\",\"latitude\":55,"
         "\"longitude\":10,\"south\":50,\"north\":60,\"west\":0,\"east\":20},\"b\":{\"locator\":"
         "\"JO\",\"latitude\":55,\"longitude\":10,\"south\":50,\"north\":60,\"west\":0,\"east\":20},"
         "\"distance_km\":0,\"bearing_ab\":null,\"bearing_ba\":null,\"long_path_distance_km\":40009,"
         "\"long_path_bearing_ab\":null,\"long_path_bearing_ba\":null}\n", 0},
        {"a position", {"--batch", "--locate", "--columns=Lat,Lon", "--format=json", "--precision=2"},
         "Name,Lat,Lon\nx,51.52,-0.125\ny,91,0\n",
         "{\"line\":2,\"row\":{\"Name\":\"x\",\"Lat\":\"51.52\",\"Lon\":\"-0.125\"},\"latitude\":51.52,"
         "\"longitude\":-0.125,\"locator\":\"IO\"}\n"
         "{\"line\":3,\"row\":{\"Name\":\"y\",\"Lat\":\"91\",\"Lon\":\"0\"},\"error\":"
         "\"invalid latitude\",\"input\":\"91\"}\n", 1},
        {"JSON names unique, faults with the row", {"--batch", "--columns=3", "--format=json"},
         "Name,Name,Grid\n\"a\"\"b\",c\n",
         "{\"line\":2,\"row\":{\"Name\":\"a\\\"b\",\"Name_2\":\"c\",\"Grid\":\"\"},\"error\":"
         "\"expected at least 3 fields, got 2\"}\n", 1},
        {"station B of a pair from --from", {"--batch", "--columns=Grid", "--from=JO"}, "Grid\nJO\n",
         "line,Grid,a,b,latitude_a,longitude_a,latitude_b,longitude_b,distance_km,bearing_ab,"
         "bearing_ba,long_path_distance_km,long_path_bearing_ab,long_path_bearing_ba,error\n"
         "2,JO,JO,JO,55,10,55,10,0,,,40009,,,\n", 0},
        {"fields past the header's are not copied", {"--batch", "--columns=1"}, "Grid\nJO,x,y\n",
         "line,Grid," + answer + "2,JO," + jo, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Scratch input(c.input);
        const Result r = run(c.words, {"LC_ALL=C"}, Stdout::pipe, input.path);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        // An empty `err` demands silence; any other value needs to be only a part of the message,
        // so long messages can be pinned by their telling words.
        if (c.err.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Every answer reads back: JSON a line at a time.
        if (std::find(c.words.begin(), c.words.end(), "--format=json") != c.words.end()) {
            for (size_t at = 0; at < r.out.size(); at = r.out.find('\n', at) + 1)
                EXPECT_NO_THROW(nlohmann::json::parse(r.out.substr(at, r.out.find('\n', at) - at)));
        }
    }
}

TEST(CsvInput, EachFileHasItsHeaderAndTheFirstNamesTheColumns)
{
    // The second file has the same column names as the first but a byte-order mark, semicolons and
    // CR LF, so headers must be compared by their names and not by their bytes. The mark's literal
    // is split before "Call" because C is a hexadecimal digit and would be read into the escape.
    const Scratch a("Call,Grid\nG4XYZ,JO\n"), b("\xEF\xBB\xBF" "Call;Grid\r\nF1AB;JO\r\n"),
        other("Grid,Call\nJO,F1AB\n"), empty("");
    const std::string answer = "locator,latitude,longitude,south,north,west,east,error\n";
    const std::string jo = "JO,55,10,50,60,0,20,\n";
    // Lines are counted on across the files, their headers among them.
    const Result both = run({"--batch", "--columns=Grid", a.path, b.path}, {"LC_ALL=C"});
    EXPECT_EQ(both.out, "line,Call,Grid," + answer + "2,G4XYZ,JO," + jo + "4,F1AB,JO," + jo);
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.err, "");
    // A file whose header is another is named, and the others answered.
    const Result mixed =
        run({"--batch", "--columns=Grid", a.path, other.path, empty.path, b.path}, {"LC_ALL=C"});
    EXPECT_EQ(mixed.out, "line,Call,Grid," + answer + "2,G4XYZ,JO," + jo + "6,F1AB,JO," + jo);
    EXPECT_EQ(mixed.status, 1);
    // The two messages follow the order of the files on the command line, and each names its file
    // by the path given.
    EXPECT_EQ(mixed.err, "zarv: " + other.path +
                             ": its header is not the first input's ('Call', 'Grid'); its rows "
                             "are not answered\nzarv: " +
                             empty.path + ": no header row: the input is empty\n");
}

// Each combination must be refused with status 2 and nothing on standard output. The input below
// is a good one, so the refusal can come only from the options.
TEST(CsvInput, OptionsRefusedWhereTheyDoNotApply)
{
    struct Case {
        std::vector<std::string> words;
        // A part of the message, enough to tell which rule refused the words.
        const char *err;
    };
    const Case cases[] = {
        {{"--columns=1", "JO"}, "--columns is for the input of --batch"},
        {{"--batch", "--separator=;"}, "--separator is of CSV input, which --columns asks for"},
        {{"--batch", "--locate", "--columns=1"}, "--columns with --locate names two columns"},
        {{"--batch", "--from=JO", "--columns=1,2"}, "--columns with --from names one column"},
        {{"--batch", "--columns=1", "--format=geojson"}, "--columns writes csv or json, not the geojson"},
        {{"--batch", "--columns=1", "--format=table"}, "--batch writes"},
        {{"--batch", "--columns=1,2,3"}, "invalid value '1,2,3' for option '--columns'"},
        {{"--batch", "--columns=1,"}, "invalid value '1,' for option '--columns'"},
        {{"--batch", "--columns="}, "invalid value '' for option '--columns'"},
        {{"--batch", "--columns=1", "--separator=|"}, "invalid value '|' for option '--separator'"},
        {{"--adif", "--columns=1"}, "--columns is for the input of --batch"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const Scratch input("Grid\nJO\n");
        const Result r = run(c.words, {"LC_ALL=C"}, Stdout::pipe, input.path);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

#ifndef ZARV_SANITIZED  // the sanitizers' shadow memory would dwarf it
TEST(CsvInput, ALongRowCostsItsLength)
{
    // A cell of L bytes, and a quote that never closes before L bytes
    // more, cost about L each, however their echo grows.
    const size_t length = 24u << 20;
    struct Case {
        std::string input;
        int status;
    };
    // In the first row the 25,165,824 quotes inside the cell are pairs, so the cell is properly
    // closed and stands for half as many; the status is 0. The other three have a quote that does
    // not close, or an empty locator field, and give 1.
    const Case cases[] = {
        {"Grid,Note\nJO,\"" + std::string(length, '"') + "\"\nJO,x\n", 0},
        {"Grid,Note\nJO,x\nJO,\"" + std::string(length, 'q') + "\n", 1},
        {"Grid\n" + std::string(length, ',') + "\n", 1},
        {"\"Grid" + std::string(length, ',') + "\nJO\n", 1},
    };
    for (const Case &c : cases) {
        const Scratch file(c.input);
        EXPECT_LT(peak_kib("--batch --columns=Grid", file.path, c.status),
                  static_cast<long>(length / 1024) + 8 * 1024);
    }
}
#endif

TEST(Batch, BigInputsStreamInBoundedMemory)
{
    // 300,000 pairs, and one line of 3 MB.
    std::string pairs;
    // Odd and even lines differ in letter case, separator and length of locator, so the stream
    // does not consist of one repeated line.
    for (int i = 0; i < 300000; ++i)
        pairs += i % 2 ? "IO91WM JO40HC\n" : "jo40hc,io91wm12\n";
    const Scratch big(pairs);
    const Result r = run({"--batch"}, {"LC_ALL=C"}, Stdout::pipe, big.path);
    EXPECT_EQ(r.status, 0);
    // One line for each pair and one for the header.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 300001);
    const Scratch long_line("JO\n" + std::string(3000000, 'q') + "\nJO\n");
    const Result l = run({"--batch"}, {"LC_ALL=C"}, Stdout::pipe, long_line.path);
    EXPECT_EQ(l.status, 1);
    EXPECT_NE(l.out.find("\n2," + std::string(3000000, 'q') + ",,,,,,,invalid locator\n3,JO,"),
              std::string::npos);
#ifndef ZARV_SANITIZED  // the sanitizers' shadow memory would dwarf it
    // The input is a file on disk, so this bound says that neither the 300,000 lines nor their
    // answers are gathered in memory.
    EXPECT_LT(peak_kib({"--batch"}, big.path, 0), 8 * 1024);
#endif

    // A reader that goes away ends the run at once, as for any filter.
    const Result broken = run({"--batch"}, {"LC_ALL=C"}, Stdout::broken, big.path);
    EXPECT_EQ(broken.status, 128 + SIGPIPE);
    for (Stdout where : {Stdout::full, Stdout::closed}) {
        const Result failed = run({"--batch"}, {"LC_ALL=C"}, where, big.path);
        EXPECT_EQ(failed.status, 3);
        EXPECT_EQ(failed.err.compare(0, 18, "zarv: write error:"), 0) << failed.err;
        // Exactly one message, though there is far more output than a single write carries: the
        // run must stop at its first failed write.
        EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1);
    }
}

TEST(Batch, MiscountedLinesWaitForTheKindUpTo4096)
{
    // Before the first good line, up to 4096 miscounted lines wait and are
    // answered as what it asks for; at 4096 the run takes one locator.
    const std::string pair_columns = ",,,,,,,,,,,,,";
    // The two sides of the limit. With 4095 lines waiting, the pair that follows still decides the
    // kind; with 4096 the choice has been made before it is read.
    for (int waiting : {4095, 4096}) {
        SCOPED_TRACE(waiting);
        std::string input;
        for (int i = 0; i < waiting; ++i)
            input += "a b c\n";
        input += "IO91WM JO40HC\n";
        const Scratch file(input);
        const Result r = run({"--batch"}, {"LC_ALL=C"}, Stdout::pipe, file.path);
        EXPECT_EQ(r.status, 1);
        const bool pairs = waiting < 4096;
        // Seven characters are enough to tell the headers apart: "line,a," begins that of pairs
        // and "line,lo" that of single locators.
        EXPECT_EQ(r.out.compare(0, 7, pairs ? "line,a," : "line,lo"), 0) << r.out.substr(0, 40);
        const std::string first = pairs ? "\n1" + pair_columns + "\"expected 2 words, got 3\"\n"
                                        : "\n1,,,,,,,,\"expected 1 word, got 3\"\n";
        // Compares from the end of the header line, so the first waiting line must come directly
        // after it, with the count of words that the chosen kind asks for.
        EXPECT_EQ(r.out.compare(r.out.find('\n'), first.size(), first), 0);
        // The good pair is line waiting + 1. Where single locators were chosen it is itself a
        // miscount: "expected 1 word, got 2".
        const std::string last = std::to_string(waiting + 1) +
                                 (pairs ? ",IO91WM,JO40HC," : ",,,,,,,,\"expected 1 word, got 2\"\n");
        EXPECT_NE(r.out.find("\n" + last), std::string::npos);
        // The header, the waiting lines and the last line: none of those that waited may be lost.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), waiting + 2);
    }
}

TEST(Batch, TheHomeLocatorIsAllOfOwnzarv)
{
    // The '-' takes the home locator and the second word names the same ten characters. If zarv
    // cut the home locator shorter, its centre would move, and neither the name nor the zero
    // distance below would hold.
    const Scratch input("- JO40HC12AB\n");
    const Result r = run({"--batch", "--format=json"}, {"LC_ALL=C", "OWNZARV=jo40hc12ab"},
                         Stdout::pipe, input.path);
    EXPECT_EQ(r.status, 0);
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["a"]["locator"], "JO40HC12AB");
    EXPECT_EQ(j["distance_km"], 0.0);
}

// zarv --batch with a pipe for standard input, fed line by line: every
// answer must come out before the next line goes in.
TEST(Batch, AnswersComeOutWhileTheInputPauses)
{
    // run() cannot serve here: it takes its input from a file and gives the output back only after
    // the process has ended. This test needs both ends of the conversation open at once.
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // The child must give up in[1] above all. Holding a write end of its own standard input,
        // it would not see the end of input when the parent closes its copy.
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        char *const argv[] = {const_cast<char *>("zarv"), const_cast<char *>("--batch"),
                              const_cast<char *>("--format=json"), nullptr};
        char *const envp[] = {const_cast<char *>("LC_ALL=C"), nullptr};
        execve(ZARV_BINARY, argv, envp);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // Waits for one whole answer line; empty when none comes in 20 s.
    std::string pending;
    // Returns the first complete line and keeps what follows it in `pending`, since one read may
    // bring part of a line or more than one. A timeout, an error or the end of the output all give
    // the empty string.
    const auto answer = [&]() -> std::string {
        for (size_t lf; (lf = pending.find('\n')) == std::string::npos;) {
            pollfd p = {out[0], POLLIN, 0};
            // The wait is limited to 20,000 ms, so a zarv that held its answers back until the end
            // of input would fail the test and not hang it.
            if (poll(&p, 1, 20000) != 1)
                return "";
            char buf[4096];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0)
                return "";
            pending.append(buf, static_cast<size_t>(n));
        }
        const size_t lf = pending.find('\n');
        const std::string line = pending.substr(0, lf);
        // Removes the line together with its line end, so the next call starts at the following
        // answer.
        pending.erase(0, lf + 1);
        return line;
    };
    // Each write is expected to bring one answer. The second also holds a comment line, which is
    // skipped without one, and the third is a bad locator, which is answered by an object as well.
    for (const char *line : {"IO91WM\n", "# a comment\nJO40HC\n", "sa00aa\n"}) {
        ASSERT_EQ(write(in[1], line, std::strlen(line)), static_cast<ssize_t>(std::strlen(line)));
        const std::string got = answer();
        ASSERT_FALSE(got.empty()) << "no answer to " << line;
        EXPECT_TRUE(nlohmann::json::parse(got).is_object()) << got;
    }
    // Closing the last write end is the end of input for zarv. It has to come before waitpid(), or
    // the two processes would wait for each other.
    close(in[1]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(out[0]);
    EXPECT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 1);  // sa00aa
}

TEST(Batch, AnswersReadBackAsJson)
{
    const Result r = run({"--batch", "--format=json"}, {"OWNZARV=io91wm", "LC_ALL=C"},
                         Stdout::pipe, batch_dir + "/pairs.txt");
    // Lines are counted from 1, so the first answer passes the comparison with 0.
    long previous = 0;
    size_t at = 0, lines = 0;
    for (size_t end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) {
        const nlohmann::json j = nlohmann::json::parse(r.out.substr(at, end - at));
        ASSERT_TRUE(j.is_object());
        const long line = j.at("line").get<long>();
        EXPECT_GT(line, previous);  // in input order
        previous = line;
        ++lines;
    }
    // After the last line end nothing may be left over: an answer without its line end would leave
    // `at` short of the size.
    EXPECT_EQ(at, r.out.size());
    EXPECT_EQ(lines, 13u);
}

// A log of many records, and one of a huge record, stream: memory is that
// of the longest record and a fixed buffer.
TEST(Adif, LogsStreamInBoundedMemory)
{
    std::string log = "Exported by a logger\n<ADIF_VER:5>3.1.4<EOH>\n";
    // Half of the records are in upper case and end in LF, half in lower case and end in CR LF. A
    // pair of them is 128 bytes, so the log is about 12.8 MB, more than the 8 MiB allowed below.
    for (int i = 0; i < 200000; ++i)
        log += i % 2 ? "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <MY_GRIDSQUARE:6>IO91WM <EOR>\n"
                     : "<call:5>DL1AB <gridsquare:6>jo40hc <my_gridsquare:6>io91wm <eor>\r\n";
    const Scratch big(log);
    const Result r = run({"--adif"}, {"LC_ALL=C"}, Stdout::pipe, big.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "zarv: records: 200000 read, 200000 DISTANCE added, 0 kept, 0 replaced, "
                     "0 without a place, 0 refused\n");
    // The output must be the log and nothing but the added fields. These are 18 bytes for a record
    // in upper case and 17 for one in lower case, the field's name taking the case of its record,
    // 3,500,000 bytes in all.
    EXPECT_EQ(r.out.size(), log.size() + 100000 * std::strlen("<DISTANCE:6>5446.6") +
                                100000 * std::strlen("<distance:5>633.9"));
    const size_t huge = 24u << 20;
    // One record with a comment of 24 MiB. The fields that give the distance come after it, so the
    // record has to be held until its end.
    const Scratch one("<CALL:4>W1AW <COMMENT:" + std::to_string(huge) + ">" +
                      std::string(huge, 'q') + " <GRIDSQUARE:4>FN31 <MY_GRIDSQUARE:4>IO91 <EOR>\n");
#ifndef ZARV_SANITIZED  // the sanitizers' shadow memory would dwarf it
    EXPECT_LT(peak_kib("--adif", big.path, 0), 8 * 1024);
    // A single record may cost its own length, 24,576 KiB, and the fixed 8,192 KiB; the log of
    // many short records has to do with the fixed part.
    EXPECT_LT(peak_kib("--adif", one.path, 0), static_cast<long>(huge / 1024) + 8 * 1024);
    EXPECT_LT(peak_kib("--adif --format=json", big.path, 0), 8 * 1024);
#endif
    for (Stdout where : {Stdout::full, Stdout::closed}) {
        const Result failed = run({"--adif"}, {"LC_ALL=C"}, where, big.path);
        EXPECT_EQ(failed.status, 3);
        EXPECT_EQ(failed.err.compare(0, 18, "zarv: write error:"), 0) << failed.err;
    }
}

#ifndef ZARV_SANITIZED  // valgrind does not run what the sanitizers built
// The instructions one run of zarv with `options` on `input` (a file)
// executes, counted by callgrind, which gives the same count run after
// run; -1 where valgrind is not installed.
long long instructions(const std::string &options, const std::string &input)
{
    // Asks the shell whether valgrind can be found; any status but 0 counts as not installed.
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0)
        return -1;
    const std::string counts = input + ".count";
    // The profile itself is thrown away. The total is taken from the summary that callgrind writes
    // to standard error, which goes to a file beside the input.
    const std::string command = "valgrind --tool=callgrind --callgrind-out-file=/dev/null " ZARV_BINARY
                                " " + options + " <" + input + " >/dev/null 2>" + counts;
    // The status is not looked at: many of the measured logs are cut short, and the count is
    // wanted whatever zarv makes of them.
    std::system(command.c_str());
    const std::string text = read_file(counts);
    std::remove(counts.c_str());
    const size_t at = text.find("Collected : ");
    EXPECT_NE(at, std::string::npos) << text;
    // The label is twelve characters long, so the number starts 12 after its beginning; atoll()
    // stops at the first character that is not a digit. A missing label has already failed the
    // test, and 0 is returned in its place.
    return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + 12);
}

// Whatever shape a log has, reading it costs time in proportion to its
// length: a log four times as long costs about four times as much, never
// the sixteen times a look that reads the pending text again for each
// block of input would cost. A tag cut short is read byte by byte, each
// byte once, where a well-formed record's data is skipped by its length:
// at most a few tens of times that record's cost, at any size. (Many small
// pieces cost what so many pieces cost, as a log of many records does, and
// are not set beside it.)
TEST(Adif, EveryShapeOfLogCostsItsLength)
{
    struct Shape {
        const char *name;
        // A plain function pointer, so the lambdas in the table must capture nothing; the size is
        // their only input.
        std::string (*log)(size_t n);  // a log of about n bytes
        bool one_piece;                // one piece cut short, or many pieces
    };
    // The well-formed record must stay the first row: its cost is the measure for the rows after
    // it.
    const Shape shapes[] = {
        {"a well-formed record", [](size_t n) {
             return "<CALL:4>W1AW <COMMENT:" + std::to_string(n) + ">" + std::string(n, 'q') +
                    " <GRIDSQUARE:4>FN31 <MY_GRIDSQUARE:4>IO91 <EOR>\n";
         }, true},
        {"a name with no end", [](size_t n) { return "<CALL:4>W1AW <" + std::string(n, 'q'); }, true},
        {"a length with no '>'",
         [](size_t n) { return "<CALL:4>W1AW <COMMENT:" + std::string(n, '1'); }, true},
        {"a type with no '>'",
         [](size_t n) { return "<CALL:4>W1AW <COMMENT:1:" + std::string(n, 'S'); }, true},
        {"a length of many digits, with its data cut short",
         [](size_t n) {
             // Half of the text is zeros in front of the length and half is data. The length reads
             // as n, but only n / 2 bytes follow, so the data ends too early.
             return "<CALL:4>W1AW <COMMENT:" + std::string(n / 2, '0') + std::to_string(n) + ">" +
                    std::string(n / 2, 'q');
         }, true},
        {"a length more than any text holds",
         [](size_t n) { return "<CALL:4>W1AW <COMMENT:" + std::string(n, '9') + ">"; }, true},
        {"data cut short",
         [](size_t n) {
             return "<CALL:4>W1AW <COMMENT:" + std::to_string(2 * n) + ">" + std::string(n, 'q');
         }, true},
        {"a length in characters cut short",
         [](size_t n) {
             // Each "\xC3\xA9" is one character in two bytes, so n bytes hold n / 2 characters.
             // The length asks for one character more than that. Counted in bytes it would be met
             // with plenty to spare, so the shape is cut short only when characters are counted.
             std::string data;
             for (size_t i = 0; i < n / 2; ++i)
                 data += "\xC3\xA9";
             return "<CALL:4>W1AW <COMMENT:" + std::to_string(n / 2 + 1) + ">" + data;
         }, true},
        {"many '<' without ':'", [](size_t n) {
             std::string text = "<CALL:4>W1AW ";
             for (size_t i = 0; i < n / 2; ++i)
                 text += "<q";
             return text;
         }, false},
        {"a header of '<' without '>'", [](size_t n) {
             std::string text = "made by ";
             // The piece is eight bytes long, so n / 8 of them make about n bytes.
             for (size_t i = 0; i < n / 8; ++i)
                 text += "<ADIF:1 ";
             return text + "<EOH>";
         }, false},
    };
    // 524,288 bytes for the small log and 2,097,152 for the large one.
    const size_t n = 1u << 19;
    long long well_formed = 0;
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        const Scratch small(shape.log(n)), large(shape.log(4 * n));
        const long long cost = instructions("--adif", small.path);
        if (cost < 0)
            GTEST_SKIP() << "valgrind is not installed";
        const long long cost4 = instructions("--adif", large.path);
        // Cost in proportion to length gives a factor of about 4, and less where the fixed cost of
        // starting up weighs in. A limit of 5 leaves room for that, while quadratic reading would
        // come near 16.
        EXPECT_LT(cost4, 5 * cost) << cost << " instructions, four times as long " << cost4;
        // Set once, by the first row, from its large log, so the comparison below is between logs
        // of about the same size.
        if (well_formed == 0)
            well_formed = cost4;
        if (shape.one_piece) {
            EXPECT_LT(cost4, 40 * well_formed)
                << cost4 << " instructions, a well-formed record " << well_formed;
        }
    }
}
#endif

// A log that a logger writes as it goes: each record comes back before
// the next is written, and so does the name of one in trouble.
TEST(Adif, RecordsComeOutWhileTheLogPauses)
{
    // Three pipes here, since the messages on standard error must also arrive while the log is
    // still open.
    int in[2], out[2], err[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        char *const argv[] = {const_cast<char *>("zarv"), const_cast<char *>("--adif"),
                              const_cast<char *>("--from=IO91WM"), nullptr};
        char *const envp[] = {const_cast<char *>("LC_ALL=C"), nullptr};
        execve(ZARV_BINARY, argv, envp);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Waits until what `fd` gave ends in `end`; false when it does not in 20 s.
    const auto comes = [](int fd, std::string &got, const std::string &end) {
        // The size is compared first, because the subtraction would wrap around for a `got`
        // shorter than `end`. `got` grows from call to call, so a text to wait for must differ
        // from what the stream already ends in, or the call returns at once without reading.
        while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end)) {
            pollfd p = {fd, POLLIN, 0};
            char buf[4096];
            if (poll(&p, 1, 20000) != 1)
                return false;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                return false;
            got.append(buf, static_cast<size_t>(n));
        }
        return true;
    };
    std::string got, named;
    const std::string header = "log\n<EOH>\n";
    ASSERT_EQ(write(in[1], header.data(), header.size()), static_cast<ssize_t>(header.size()));
    // The header must come back as soon as it is written, before any record has followed it.
    EXPECT_TRUE(comes(out[0], got, header));
    const std::string record = "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <EOR>\n";
    ASSERT_EQ(write(in[1], record.data(), record.size()), static_cast<ssize_t>(record.size()));
    // The record names no station of its own, so the distance is counted from --from. The new
    // field stands directly before <EOR>.
    EXPECT_TRUE(comes(out[0], got, "<DISTANCE:6>5446.6<EOR>\n")) << got;
    // The last character of FN3X should be a digit. The record must come back unchanged on
    // standard output while standard error names it.
    const std::string bad = "<CALL:4>W1AW <GRIDSQUARE:4>FN3X <EOR>\n";
    ASSERT_EQ(write(in[1], bad.data(), bad.size()), static_cast<ssize_t>(bad.size()));
    EXPECT_TRUE(comes(out[0], got, bad)) << got;
    EXPECT_TRUE(comes(err[0], named, "zarv: record 2 (line 4): invalid GRIDSQUARE 'FN3X'\n"))
        << named;
    // The summary is written at the end of the log, so the input has to be closed before it is
    // waited for.
    close(in[1]);
    // The run is summed up once the log has ended.
    EXPECT_TRUE(comes(err[0], named,
                      "zarv: records: 2 read, 1 DISTANCE added, 0 kept, 0 replaced, "
                      "0 without a place, 1 refused\n"))
        << named;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(out[0]);
    close(err[0]);
    EXPECT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 1);
}

TEST(Locate, TablesOfEveryPrecisionAndTheirErrors)
{
    for (Charset charset : both_charsets) {
        // 51.52 degrees are 51 degrees, 31.2 minutes, and so 31 minutes and 12 seconds; 0.125 west
        // is 7 minutes 30 seconds, with the zero degrees left blank. The literals are split after
        // \xF8 because the digits that follow would otherwise be read as part of the escape.
        const std::string frame =
            charset == Charset::utf8
                ? "\n╔═════════════════════════════╗\n"
                  "║ Locator of the position :   ║\n"
                  "║  Latitude  :  51°31'12\" N   ║\n"
                  "║  Longitude :    ° 7'30\" W   ║\n"
                  "║  Locator   :  IO91WM        ║\n"
                  "╚═════════════════════════════╝\n"
                : "\n\xC9" + std::string(29, '\xCD') + "\xBB\n"
                  "\xBA Locator of the position :   \xBA\n"
                  "\xBA  Latitude  :  51\xF8" "31'12\" N   \xBA\n"
                  "\xBA  Longitude :    \xF8 7'30\" W   \xBA\n"
                  "\xBA  Locator   :  IO91WM        \xBA\n"
                  "\xC8" + std::string(29, '\xCD') + "\xBC\n";
        const Result r = run({"--locate", "51.52", "0.125W"}, {locale_of(charset)});
        EXPECT_EQ(r.out, frame);
        EXPECT_EQ(r.status, 0);
        for (const char *precision : {"2", "4", "6", "8", "10"}) {
            // Values close to the pole and to the 180th meridian, so the widest degrees are tried
            // together with each length of locator.
            const Result p = run({"--locate", "--precision", precision, "-89.999", "179.999"},
                                 {"LC_ALL=C"});
            EXPECT_EQ(p.status, 0);
            size_t lines = 0;
            // Starts at 1 to pass over the empty first line. In code page 437 a column is one
            // byte, so the frame's 31 columns can be checked as bytes: 29 bars and two corners.
            for (size_t at = 1, end; (end = p.out.find('\n', at)) != std::string::npos;
                 at = end + 1, ++lines)
                EXPECT_EQ(end - at, 31u) << precision;
            EXPECT_EQ(lines, 6u);
        }
    }
    // The angles of a typed position are truncated from its decimals:
    // 51.999999995 lies in the row that ends at 52 degrees.
    const std::string truncated =
        "\n\xC9" + std::string(29, '\xCD') + "\xBB\n"
        "\xBA Locator of the position :   \xBA\n"
        "\xBA  Latitude  :  51\xF8" "59'59\" N   \xBA\n"
        "\xBA  Longitude :    \xF8  '  \" W   \xBA\n"
        "\xBA  Locator   :  IO91XX        \xBA\n"
        "\xC8" + std::string(29, '\xCD') + "\xBC\n";
    // Rounding would give 52 degrees here, which belongs to the next row and would contradict the
    // locator IO91XX. The longitude is less than a second west, so its numbers are blank and only
    // the W is left.
    EXPECT_EQ(run({"--locate", "51.999999995", "-0.000000001"}, {"LC_ALL=C"}).out, truncated);
    // South and west of zero, however little, even where the doubles are -0.
    const std::string tiny = "0." + std::string(330, '0') + "1";
    const Result south = run({"--locate", "-" + tiny, tiny + "W"}, {"LC_ALL=C"});
    EXPECT_NE(south.out.find("    \xF8  '  \" S"), std::string::npos) << south.out;
    EXPECT_NE(south.out.find("    \xF8  '  \" W"), std::string::npos) << south.out;
    EXPECT_NE(south.out.find("II99XX"), std::string::npos) << south.out;
    const Result corner = run({"--locate", "89.999999999", "179.999999999"}, {"LC_ALL=C"});
    EXPECT_NE(corner.out.find("  89\xF8" "59'59\" N"), std::string::npos) << corner.out;
    EXPECT_NE(corner.out.find(" 179\xF8" "59'59\" E"), std::string::npos) << corner.out;

    struct Case {
        std::vector<std::string> words;
        std::string out;
        int status;
    };
    // With both words bad, as in the first row, the latitude is the one named. In the row with ten
    // characters 0.0015625 is exactly nine of the smallest steps of 1/5760 degree, and a position
    // on an edge belongs to the cell that begins there: the last letter is J, the tenth. The last
    // row lies half a degree south and one degree west of the origin, which is the middle of II99
    // and gives MM.
    const Case cases[] = {
        {{"--locate", "91", "x"}, "\n\aError in latitude >91<.\n", 1},
        {{"--locate", "0", "181"}, "\n\aError in longitude >181<.\n", 1},
        {{"--locate", "--format=json", "nan", "0"},
         "{\"error\":\"invalid latitude\",\"input\":\"nan\"}\n", 1},
        {{"--locate", "--format=csv", "0", "1e2"},
         "latitude,longitude,locator,error\n,1e2,,invalid longitude\n", 1},
        {{"--locate", "--format=csv", "--precision=10", "0.0015625", "-0"},
         "latitude,longitude,locator,error\n0.0015625,0,JJ00AA00AJ,\n", 0},  // never -0
        {{"--locate", "--format=json", "--precision=2", "51.52N", "0.125W"},
         "{\"latitude\":51.52,\"longitude\":-0.125,\"locator\":\"IO\"}\n", 0},
        {{"--locate", "--format=csv", "--", "-0.5", "-1"},
         "latitude,longitude,locator,error\n-0.5,-1,II99MM,\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const Result r = run(c.words, {"LC_ALL=C"});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
    // Other counts: the usage text, on standard error for the data formats.
    const Result table = run({"--locate", "51.52"}, {"LC_ALL=C"});
    EXPECT_EQ(table.out, expected("usage-unset", Charset::cp437));
    EXPECT_EQ(table.status, 2);
    const Result json = run({"--locate", "--format=json", "N052 31.250"}, {"LC_ALL=C"});
    EXPECT_EQ(json.out, "");
    // On standard error the usage text comes without the line end that opens it on standard
    // output, hence the substr(1).
    EXPECT_EQ(json.err, expected("usage-unset", Charset::cp437).substr(1));
    EXPECT_EQ(json.status, 2);
    // Words past two angles are named in the second's error.
    const Result named = run({"--locate", "--format=json", "1", "2", "3"}, {"LC_ALL=C"});
    // The words after the first angle are joined by a blank in the echo, "2 3", so the user sees
    // what was taken as the longitude.
    EXPECT_EQ(named.out,
              "{\"error\":\"invalid longitude: words past the end of one angle\",\"input\":\"2 3\"}\n");
    EXPECT_EQ(named.status, 1);
    // Precision counts characters and they come in pairs, so 7 is refused as a usage error before
    // any position is looked at. The test pins the option's name and not the rest of the message.
    const Result precision = run({"--locate", "--precision=7", "1", "2"}, {"LC_ALL=C"});
    EXPECT_EQ(precision.status, 2);
    EXPECT_NE(precision.err.find("'--precision'"), std::string::npos);
}

}  // namespace
