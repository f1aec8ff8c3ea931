// Batch: every line of standard input answered as a command line of its
// own, in a data format, streamed in blocks.
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command.hpp"

namespace zarv {

namespace {

// Input is read, and output handed on, in blocks of this size.
constexpr unsigned long block_size = 1 << 16;

// Answers before the kind is known wait for it, up to this many; then the
// kind is that of one locator.
constexpr size_t most_waiting = 4096;

bool separator(char c)
{
    return c == ' ' || c == '\t' || c == ',';
}

// The state of a run between its lines.
struct Run {
    const Settings &settings;
    Streams &streams;
    bool started = false;  // the kind is known and its header written
    Kind kind = Kind::coordinates;
    long line = 0;
    int status = exit_report;
    // Miscounted lines that came before the kind was known: their numbers
    // and word counts.
    std::vector<std::pair<long, size_t>> waiting;
};

void miscount(Run &run, long line, size_t count)
{
    run.settings.writer->miscount(line, run.kind, static_cast<int>(count),
                                  words_for(run.settings, run.kind), run.settings,
                                  run.streams.out);
    run.status = exit_refused;
}

// Sets the kind of the whole run and writes what comes before its answers.
void start(Run &run, Kind kind)
{
    run.started = true;
    run.kind = kind;
    run.settings.writer->begin(kind, true, run.settings, run.streams.out);
    for (const std::pair<long, size_t> &w : run.waiting)
        miscount(run, w.first, w.second);
    run.waiting.clear();
    run.waiting.shrink_to_fit();
}

// Answers one line, its line end taken off.
void answer_line(Run &run, const char *begin, const char *end)
{
    ++run.line;
    if (end > begin && end[-1] == '\r')
        --end;
    const char *p = begin;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && *p == '#')
        return;

    // The first words are kept; the rest are only counted.
    std::string_view words[5];
    size_t count = 0;
    while (true) {
        while (p < end && separator(*p))
            ++p;
        if (p == end)
            break;
        const char *word = p;
        while (p < end && !separator(*p))
            ++p;
        if (count < 5)
            words[count] = std::string_view(word, static_cast<size_t>(p - word));
        ++count;
    }
    if (count == 0)
        return;

    Kind kind;
    const bool counted = kind_for(run.settings, count, kind);
    if (!run.started) {
        if (counted) {
            start(run, kind);
        } else {
            run.waiting.emplace_back(run.line, count);
            if (run.waiting.size() >= most_waiting)
                start(run, Kind::coordinates);
            return;
        }
    }
    if (!counted || kind != run.kind)
        return miscount(run, run.line, count);
    if (answer_words(run.kind, run.line, words, run.settings, run.streams.out) != exit_report)
        run.status = exit_refused;
}

// Hands the output on once it fills a block; false when it cannot be
// written.
bool drain(Streams &streams, bool all)
{
    if (streams.flush == nullptr || streams.out.empty())
        return true;
    if (!all && streams.out.size() < block_size)
        return true;
    return streams.flush(streams.context, streams.out);
}

}  // namespace

int run_batch(const Settings &settings, Streams &streams)
{
    Run run{settings, streams, false, Kind::coordinates, 0, exit_report, {}};
    // With --locate or --from every line is of one kind from the start.
    Kind kind;
    if (settings.locate || settings.from != nullptr) {
        kind_for(settings, 0, kind);
        start(run, kind);
    }
    std::vector<char> buffer(block_size);
    std::string rest;  // a line that runs on past the block read so far
    while (true) {
        const long n = streams.read != nullptr
                           ? streams.read(streams.context, buffer.data(), block_size)
                           : 0;
        if (n < 0)
            return exit_write_error;
        if (n == 0)
            break;
        const char *p = buffer.data(), *end = p + n;
        while (const char *lf = static_cast<const char *>(
                   std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
            if (rest.empty()) {
                answer_line(run, p, lf);
            } else {
                rest.append(p, lf);
                answer_line(run, rest.data(), rest.data() + rest.size());
                rest.clear();
            }
            p = lf + 1;
            if (!drain(streams, false))
                return exit_write_error;
        }
        rest.append(p, end);
    }
    if (!rest.empty())
        answer_line(run, rest.data(), rest.data() + rest.size());
    // Miscounted lines alone: they are answered as one locator would be.
    if (!run.started && !run.waiting.empty())
        start(run, Kind::coordinates);
    if (!drain(streams, true))
        return exit_write_error;
    return run.status;
}

}  // namespace zarv
