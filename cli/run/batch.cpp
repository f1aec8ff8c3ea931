#include "cli/run/batch.hpp"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/format/format.hpp"
#include "cli/run/csv_input.hpp"
#include "cli/run/input.hpp"
#include "cli/run/request.hpp"
#include "cli/run/unreadable.hpp"
#include "cli/status.hpp"

namespace zarv {

namespace {

// Answers before the kind is known wait for it, up to this many; then the
// kind is that of one locator.
constexpr size_t most_waiting = 4096;

// The bytes that part words: space, tab and comma.
constexpr struct Separators {
    bool is[256];
    constexpr Separators() : is()
    {
        is[static_cast<unsigned char>(' ')] = true;
        is[static_cast<unsigned char>('\t')] = true;
        is[static_cast<unsigned char>(',')] = true;
    }
} separators;

bool separator(char c)
{
    return separators.is[static_cast<unsigned char>(c)];
}

// The state of a run between its lines.
struct Run {
    const Settings &settings;
    Sink &sink;
    bool started = false;  // the kind is known and its header written
    Kind kind = Kind::coordinates;
    long line = 0;  // counted on across the inputs
    bool first_line = true;  // of an input
    int status = exit_report;
    // Miscounted lines that came before the kind was known: their numbers
    // and word counts.
    std::vector<std::pair<long, size_t>> waiting;
    // The mode's answer to a line's words.
    int (*respond)(Kind, long, const std::string_view *, const Settings &, Sink &) =
        settings.mode->respond;
};

void miscount(Run &run, long line, size_t count)
{
    run.status = respond_miscount(run.kind, line, count, run.settings, run.sink);
}

// Sets the kind of the whole run and writes what comes before its answers.
void start(Run &run, Kind kind)
{
    run.started = true;
    run.kind = kind;
    begin_answers(kind, true, run.settings, run.sink);
    for (const std::pair<long, size_t> &w : run.waiting)
        miscount(run, w.first, w.second);
    run.waiting.clear();
    run.waiting.shrink_to_fit();
}

// Answers one line, its line end taken off.
void answer_line(Run &run, const char *begin, const char *end)
{
    // Notepad and its kind begin a UTF-8 file with a byte-order mark.
    if (run.first_line && end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0)
        begin += 3;
    run.first_line = false;
    ++run.line;
    if (end > begin && end[-1] == '\r')
        --end;

    // The first most_position_words words are kept, the most an answer
    // takes (a position as a phone shows it: "N 52° 31.200' E 13°
    // 22.500'"); the rest are only counted. A word that begins
    // with "#" starts a comment, which runs to the end of the line.
    constexpr size_t kept_words = most_position_words;
    std::string_view words[kept_words];
    size_t count = 0;
    for (const char *p = begin;;) {
        while (p < end && separator(*p))
            ++p;
        if (p == end || *p == '#')
            break;
        const char *word = p;
        while (p < end && !separator(*p))
            ++p;
        if (count < kept_words)
            words[count] = std::string_view(word, static_cast<size_t>(p - word));
        ++count;
    }
    if (count == 0)
        return;

    Kind kind;
    const bool counted = kind_for(run.settings, words, count, kind);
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
    if (run.respond(run.kind, run.line, words, run.settings, run.sink) != exit_report)
        run.status = exit_refused;
}

// Answers every line of one input, read to its end, `name` naming it in
// a message (null: none); false where a read or a write failed.
bool answer_input(Run &run, Streams &streams, const char *name)
{
    Sink &sink = run.sink;
    run.first_line = true;
    Input input;
    // Its first bytes tell whether it is read at all: UTF-16 is not.
    FirstBytes first;
    MarkAlone mark;
    bool refused = false;
    while (true) {
        // What is answered goes out before a read that would wait, so that
        // a pipeline or a person typing sees each answer as it comes.
        if (streams.waits != nullptr && streams.waits(streams.context) && !sink.drain())
            return false;
        // Never more than a block at a time, so that only what a line
        // holds is ever touched.
        char *at = input.room(read_size);
        const long n = streams.read != nullptr ? streams.read(streams.context, at, read_size) : 0;
        if (n < 0)
            return false;
        if (refused) {
            if (n == 0)
                break;
            continue;  // read to its end, unanswered
        }
        input.size += static_cast<size_t>(n);
        mark.look(at, static_cast<size_t>(n));
        // Only the bytes just read can hold the next line end, but for
        // those held until the first bytes told what the input is.
        const char *from = at;
        if (!first.decided) {
            if (!look_at(first, at, static_cast<size_t>(n), n == 0))
                continue;
            if (first.what != Unreadable::none && first.what != Unreadable::adx) {
                streams.err += "zarv: " +
                               (name != nullptr ? input_label(name) + ": " : std::string()) +
                               unreadable_message(first.what) + "\n";
                run.status = exit_refused;
                refused = true;
                input.size = 0;
                if (n == 0)
                    break;
                continue;
            }
            from = input.data;
        }
        const char *p = input.data, *end = input.data + input.size;
        const char *lf;
        for (; (lf = static_cast<const char *>(std::memchr(from, '\n', static_cast<size_t>(end - from))));
             from = p) {
            answer_line(run, p, lf);
            p = lf + 1;
            sink.spill();
            if (sink.failed)
                return false;
        }
        input.size = static_cast<size_t>(end - p);
        if (p != input.data)
            std::memmove(input.data, p, input.size);
        if (n == 0)
            break;
    }
    // A last line with no line end ends with its input; a mark alone is
    // none.
    if (input.size > 0 && !mark.alone())
        answer_line(run, input.data, input.data + input.size);
    return true;
}

}  // namespace

int run_batch(const Settings &settings, Streams &streams)
{
    if (settings.column_count > 0)
        return run_csv_batch(settings, streams);
    Sink sink{streams.out, streams.flush, streams.context};
    Run run{settings, sink, false, Kind::coordinates, 0, true, exit_report, {}};
    // With --locate or --from every line is of one kind from the start.
    Kind kind;
    if (fixed_kind(settings, kind))
        start(run, kind);
    bool stopped = false;
    const int read = read_inputs(settings, streams, [&](const char *name) {
        stopped = !answer_input(run, streams, name);
        return !stopped;
    });
    // Miscounted lines alone: they are answered as one locator would be,
    // those read before a read that failed too.
    if (!run.started && !run.waiting.empty())
        start(run, Kind::coordinates);
    if (stopped)
        return exit_io_error;
    settings.format->end(run.started, settings, sink);
    if (!sink.drain())
        return exit_io_error;
    return read != exit_report ? read : run.status;
}

}  // namespace zarv
