// libFuzzer target: the whole command on arbitrary words and OWNZARV, with
// an oracle that every output is one of the documented ones.
//
// Input: byte 0 holds the word count (bits 0-2, 0 to 7), the character set
// (bit 3: UTF-8) and OWNZARV (bits 4-5: unset, empty, or the segment after
// the words); bytes 1-8 the time; then NUL-separated segments, the words
// first. Missing segments are empty words.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "cli/command.hpp"
#include "tests/expected.hpp"

namespace {

using zarv::Charset;

[[noreturn]] void fail(const char *why, const std::string &out)
{
    std::fprintf(stderr, "oracle: %s\noutput (%zu bytes):\n", why, out.size());
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::abort();
}

std::string upper(const std::string &s)
{
    std::string u = s;
    for (char &c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return u;
}

bool valid_locator(const std::string &s)
{
    auto in = [](char c, char lo, char hi) { return c >= lo && c <= hi; };
    return s.size() == 6 && in(s[0], 'A', 'R') && in(s[1], 'A', 'R') &&
           in(s[2], '0', '9') && in(s[3], '0', '9') && in(s[4], 'A', 'X') &&
           in(s[5], 'A', 'X');
}

// Columns of a line of the program's own text: UTF-8 continuation bytes
// take none.
size_t columns(const std::string &line, Charset charset)
{
    size_t n = 0;
    for (unsigned char c : line)
        if (charset == Charset::cp437 || (c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Checks that `body` is `lines` lines, each `width` columns, mentioning
// every one of `texts`.
void check_frame(const std::string &body, int lines, size_t width,
                 const std::vector<std::string> &texts, Charset charset,
                 const std::string &out)
{
    size_t start = 0;
    int n = 0;
    while (start < body.size()) {
        const size_t end = body.find('\n', start);
        if (end == std::string::npos)
            fail("frame line without newline", out);
        if (columns(body.substr(start, end - start), charset) != width)
            fail("frame line of the wrong width", out);
        start = end + 1;
        ++n;
    }
    if (n != lines)
        fail("frame of the wrong height", out);
    for (const std::string &t : texts)
        if (body.find(">" + t + "<") == std::string::npos &&
            body.find(" " + t + " ") == std::string::npos)
            fail("frame does not name its locator", out);
    for (const char *bad : {"nan", "inf", "?"})
        if (body.find(bad) != std::string::npos)
            fail("frame holds an undefined value", out);
}

void check_refusal(const std::string &body, int status, const std::string &text,
                   const std::string &out)
{
    if (body != "\aError in locator >" + text + "<.\n")
        fail("expected the locator error", out);
    if (status != zarv::exit_refused)
        fail("wrong status after the locator error", out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return 0;
    const int count = data[0] & 7;
    const Charset charset = (data[0] & 8) ? Charset::utf8 : Charset::cp437;
    const int home_mode = (data[0] >> 4) & 3;
    int64_t when;
    std::memcpy(&when, data + 1, sizeof when);

    std::vector<std::string> segments(1);
    for (size_t i = 9; i < size; ++i) {
        if (data[i] == 0)
            segments.emplace_back();
        else
            segments.back() += static_cast<char>(data[i]);
    }
    segments.resize(static_cast<size_t>(count) + 1);
    const std::string home_value = home_mode >= 2 ? segments.back() : "";
    const char *ownzarv = home_mode == 0 ? nullptr : home_value.c_str();

    std::vector<const char *> argv{"zarv"};
    for (int i = 0; i < count; ++i)
        argv.push_back(segments[static_cast<size_t>(i)].c_str());
    argv.push_back(nullptr);

    std::string out, err;
    const int status = zarv::run_command(count + 1, argv.data(), ownzarv, charset,
                                         static_cast<std::time_t>(when), out, err);

    if (out.empty() || out[0] != '\n')
        fail("output does not start with a blank line", out);
    const std::string body = out.substr(1);
    const std::string home = upper(home_value.substr(0, 6));

    if (count == 1 || count == 4) {
        const std::string text = upper(segments[0]);
        if (!valid_locator(text))
            return check_refusal(body, status, text, out), 0;
        check_frame(body, 5, 31, {text}, charset, out);
        if (status != zarv::exit_report)
            fail("wrong status after a report", out);
    } else if (count == 2 || count == 5) {
        const std::string a = segments[0] == "-" ? home : upper(segments[0]);
        const std::string b = upper(segments[1]);
        if (!valid_locator(a))
            return check_refusal(body, status, a, out), 0;
        if (!valid_locator(b))
            return check_refusal(body, status, b, out), 0;
        if (a == b) {
            if (body != "Locators are the same.\n" || status != zarv::exit_refused)
                fail("expected the notice of equal locators", out);
            return 0;
        }
        check_frame(body, 9, 46, {a, b}, charset, out);
        if (status != zarv::exit_report)
            fail("wrong status after a table", out);
    } else {
        std::string usage = expected("usage-unset", charset);
        usage.insert(usage.find("><") + 1, home);
        if (out != usage || status != zarv::exit_usage)
            fail("expected the usage text", out);
    }
    return 0;
}
