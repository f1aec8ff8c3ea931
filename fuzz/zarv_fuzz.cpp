// libFuzzer target: the whole command on arbitrary words and OWNZARV, with
// an oracle that every output is one of the documented ones.
//
// Input: byte 0 holds the word count (bits 0-2, 0 to 7), the character set
// (bit 3: UTF-8), OWNZARV (bits 4-5: unset, empty, or the segment after
// the words) and, with bit 0 of byte 1, the options put before the words
// (bits 6-7 of byte 0 and that bit: none, --format=json, --format=csv,
// --long-path, --locate, --locate --format=json, --batch, --batch
// --format=json); bytes 1-8 the time; then NUL-separated segments, the
// words first, then OWNZARV's, then standard input's. Missing segments are
// empty. A command line without options must give the classic bytes; one
// with options at least valid JSON or CSV and a documented status.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// The records of an RFC 4180 text, each a count of fields, and the first
// field of each; fails on a quote out of place or a record without its
// line end.
std::vector<size_t> csv_records(const std::string &text, const std::string &out,
                                std::vector<std::string> *firsts = nullptr)
{
    std::vector<size_t> records;
    std::string first;
    size_t fields = 1;
    bool quoted = false, after_quote = false, field_start = true;
    for (char c : text) {
        if (fields == 1 && c != ',' && c != '\n')
            first += c;
        if (quoted) {
            if (c == '"') {
                quoted = false;
                after_quote = true;
            }
            continue;
        }
        if (c == '"') {
            if (!field_start && !after_quote)
                fail("CSV quote inside an unquoted field", out);
            quoted = true;
            after_quote = false;
            field_start = false;
            continue;
        }
        if (after_quote && c != ',' && c != '\n')
            fail("CSV text after a closing quote", out);
        after_quote = false;
        if (c == '\r')
            fail("CSV CR outside quotes", out);
        if (c == ',') {
            ++fields;
            field_start = true;
        } else if (c == '\n') {
            records.push_back(fields);
            if (firsts != nullptr)
                firsts->push_back(first);
            first.clear();
            fields = 1;
            field_start = true;
        } else {
            field_start = false;
        }
    }
    if (quoted || !field_start || fields != 1)
        fail("CSV text without its last line end", out);
    return records;
}

// Standard input from a text in memory.
struct Input {
    std::string text;
    size_t at = 0;
};

long read_input(void *context, char *buffer, unsigned long size)
{
    Input &in = *static_cast<Input *>(context);
    const size_t n = std::min<size_t>(size, in.text.size() - in.at);
    std::memcpy(buffer, in.text.data() + in.at, n);
    in.at += n;
    return static_cast<long>(n);
}

// What a batch run may give: one answer a line, numbered, in order.
void check_batch(const std::string &out, const std::string &err, int status, bool json)
{
    if (status == zarv::exit_usage) {
        if (!out.empty() || err.empty())
            fail("a usage error with output", out);
        return;
    }
    if (!err.empty() || (status != 0 && status != 1))
        fail("undocumented batch status", err);
    long previous = 0;
    bool error = false;
    if (json) {
        size_t at = 0;
        for (size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
            const nlohmann::json j = nlohmann::json::parse(out.substr(at, end - at), nullptr, false);
            if (j.is_discarded() || !j.is_object() || !j.contains("line") ||
                !j["line"].is_number_integer() || j["line"].get<long>() <= previous)
                fail("a JSON line without its number in order", out);
            previous = j["line"].get<long>();
            error = error || j.contains("error");
        }
        if (at != out.size())
            fail("JSON Lines without the last line end", out);
    } else if (!out.empty()) {
        std::vector<std::string> firsts;
        const std::vector<size_t> records = csv_records(out, out, &firsts);
        if (firsts[0] != "line")
            fail("a batch CSV header without its line column", out);
        for (size_t r = 1; r < records.size(); ++r) {
            const long line = std::atol(firsts[r].c_str());
            if (records[r] != records[0] || line <= previous)
                fail("CSV rows out of order or unlike the header", out);
            previous = line;
        }
        error = out.find("invalid ") != std::string::npos ||
                out.find("expected ") != std::string::npos;
    }
    if (error != (status == zarv::exit_refused))
        fail("error answers and status disagree", out);
}

// What a command line with options may give.
void check_with_options(const std::string &out, const std::string &err, int status)
{
    if (status < 0 || status > 2)
        fail("undocumented status", out);
    if (out.empty()) {
        if (status != zarv::exit_usage || err.empty() || err.back() != '\n')
            fail("no output without a usage error", err);
        return;
    }
    if (!err.empty())
        fail("output and an error both", err);
    if (out[0] == '{') {
        if (out.back() != '\n' || out.find('\n') != out.size() - 1)
            fail("JSON not one line", out);
        const nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            fail("not a JSON object", out);
        if (j.contains("error") != (status == zarv::exit_refused))
            fail("JSON error and status disagree", out);
        return;
    }
    if (out.compare(0, 8, "locator,") == 0 || out.compare(0, 4, "a,b,") == 0) {
        const std::vector<size_t> records = csv_records(out, out);
        if (records.size() != 2 || records[0] != records[1])
            fail("CSV rows do not match the header", out);
        const bool error = out.compare(out.size() - 17, 17, ",invalid locator\n") == 0;
        if (error != (status == zarv::exit_refused))
            fail("CSV error and status disagree", out);
        return;
    }
    if (out == "zarv 1.1.0\n" && status == 0)
        return;
    if (out[0] != '\n')
        fail("a table without its blank line", out);
    if (out.compare(0, 2, "\n\a") == 0)
        return;  // an error line, which echoes the word as given
    for (const char *bad : {"nan", "inf"})
        if (out.find(bad) != std::string::npos)
            fail("table holds an undefined value", out);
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
    segments.resize(static_cast<size_t>(count) + 2);
    const std::string home_value = home_mode >= 2 ? segments[static_cast<size_t>(count)] : "";
    const char *ownzarv = home_mode == 0 ? nullptr : home_value.c_str();

    static const std::vector<const char *> prefixes[] = {
        {}, {"--format=json"}, {"--format=csv"}, {"--long-path"}, {"--locate"},
        {"--locate", "--format=json"}, {"--batch"}, {"--batch", "--format=json"}};
    const int mode = data[0] >> 6 | (data[1] & 1) << 2;
    std::vector<const char *> argv{"zarv"};
    for (const char *option : prefixes[mode])
        argv.push_back(option);
    bool options = mode != 0;
    for (int i = 0; i < count; ++i) {
        const std::string &word = segments[static_cast<size_t>(i)];
        options = options || word.compare(0, 2, "--") == 0;
        argv.push_back(word.c_str());
    }
    argv.push_back(nullptr);

    Input input{segments.back()};
    zarv::Streams streams;
    streams.read = read_input;
    streams.context = &input;
    const int status = zarv::run_command(static_cast<int>(argv.size()) - 1, argv.data(),
                                         ownzarv, charset, static_cast<std::time_t>(when),
                                         streams);
    const std::string &out = streams.out, &err = streams.err;
    if (mode >= 6)
        return check_batch(out, err, status, mode == 7), 0;
    if (options)
        return check_with_options(out, err, status), 0;
    if (!err.empty())
        fail("the classic command wrote to standard error", err);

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
