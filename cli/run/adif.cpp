#include "cli/run/adif.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/answer/contact.hpp"
#include "cli/format/format.hpp"
#include "cli/run/input.hpp"
#include "cli/run/unreadable.hpp"
#include "cli/run/score.hpp"
#include "cli/status.hpp"
#include "text/adif.hpp"

namespace zarv {

namespace {

// Standard error is handed on once it holds this much.
constexpr size_t err_block = 1 << 12;

// A stretch of the pending text, by its offsets from where it begins, as
// reading more may move the text.
struct Span {
    size_t at = 0, size = 0;
};

// A DISTANCE field of the pending record.
struct DistanceField {
    size_t tag;     // its '<'
    Span name, type, data;
    size_t end;     // past its data
};

// What a run did with its records, for the line that sums it up at its
// end: of the run, whatever inputs it reads.
struct Counts {
    long read = 0;
    long added = 0, kept = 0, replaced = 0;  // in the log written back
    long answered = 0;                       // in a data format
    long unplaced = 0;  // a station with no place: no fault of the log
    long refused = 0;   // a value that is wrong: named, and the status 1
};

// The state of a run between its pieces. The pending text (Pending, below)
// is what is read and not yet written: a header or a record being read,
// or whatever text follows the last; offsets are counted from its start.
struct Log {
    Log(const Settings &settings, Streams &streams, Sink &sink)
        : settings(settings), streams(streams), sink(sink)
    {
    }
    const Settings &settings;
    Streams &streams;
    Sink &sink;
    bool report = false;   // answers in a data format instead of the log
    Scores *scores = nullptr;  // --score: each record counted instead
    int status = exit_report;
    Counts counts;
    bool read_as_log = false;  // an input was read as a log, not refused whole
    long records = 0;      // records read, counted on across the inputs
    long line = 1;         // the line where the pending text begins, the same
    // Of the input being read.
    const char *file = nullptr;  // its name for messages; null: none named
    long first_line = 1;   // the line where it begins
    long records_before = 0;  // records read of the inputs before it
    FirstBytes first;      // what its first bytes tell
    bool lenient = false;  // the pending text may be a header's free text
    bool said_characters = false;
    // Where a field's length first counted characters, while that is not
    // yet said (0: nothing waits): it is said once a record is read, as a
    // header alone is no log and is named as that alone.
    long characters_line = 0;
    bool passing = false;  // the rest is written back as it is, unread
    AdifResume resume;     // how far the piece the pending text ends in was read

    // The pending record.
    Span field[Record::names];
    Span cut;  // the name of its first field whose length ran into a tag
    std::vector<DistanceField> distances;
    size_t first_tag = 0;    // its first field's '<', where it has one
    size_t fields = 0;       // how many fields it has
    size_t last_end = 0;     // past its last field's data
};

// Lines begin at each LF; a log has few, far apart.
long lines_in(const char *text, size_t size)
{
    long lines = 0;
    if (size == 0)
        return 0;
    for (const char *end = text + size;
         (text = static_cast<const char *>(std::memchr(text, '\n', static_cast<size_t>(end - text))));
         ++text)
        ++lines;
    return lines;
}

// Names what is wrong on standard error: in a record, on a line, or (line
// 0) of the input as a whole.
void say(Log &log, long line, const std::string &what, long record = 0)
{
    std::string &err = log.streams.err;
    err += "zarv: ";
    // Where a file is named, so is the line within it.
    if (log.file != nullptr) {
        err += input_label(log.file) + ": ";
        if (line > 0)
            line -= log.first_line - 1;
    }
    if (record > 0) {
        err += "record " + std::to_string(record) + " (line " + std::to_string(line) + "): ";
    } else if (line > 0) {
        err += "line " + std::to_string(line) + ": ";
    }
    err += what;
    err += '\n';
    if (log.streams.flush_err != nullptr && err.size() >= err_block)
        log.streams.flush_err(log.streams.context, err);
}

void forget_record(Log &log)
{
    for (Span &s : log.field)
        s = {};
    log.cut = {};
    log.distances.clear();
    log.fields = 0;
}

void note_field(Log &log, const char *text, const AdifPiece &piece)
{
    // An empty view may point nowhere.
    const auto span = [text](std::string_view v) {
        return v.empty() ? Span{} : Span{static_cast<size_t>(v.data() - text), v.size()};
    };
    if (log.fields++ == 0)
        log.first_tag = static_cast<size_t>(piece.tag - text);
    log.last_end = static_cast<size_t>(piece.end - text);
    const Record::Name name = record_name(piece.name);
    if (name == Record::distance)
        log.distances.push_back({static_cast<size_t>(piece.tag - text), span(piece.name),
                                 span(piece.type), span(piece.data), log.last_end});
    if (piece.cut_at_tag && log.cut.size == 0)
        log.cut = span(piece.name);
    if (name != Record::names && log.field[name].size == 0 && !piece.data.empty())
        log.field[name] = span(piece.data);
}

// Says that a field's length counted characters, where that waits.
void say_characters(Log &log)
{
    if (log.characters_line == 0)
        return;
    say(log, log.characters_line,
        "a field's length counts characters, not bytes; so it is read here "
        "and wherever bytes would cut a character");
    log.characters_line = 0;
}

// The distance as ADIF's Number with one decimal.
std::string distance_text(double km)
{
    char text[32];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, km, std::chars_format::fixed, 1);
    return std::string(text, r.ptr);
}

// A DISTANCE field's tag for `value`, with the name and type as written.
void put_distance(std::string &out, std::string_view name, std::string_view type,
                  const std::string &value)
{
    out += '<';
    out += name;
    out += ':';
    out += std::to_string(value.size());
    if (!type.empty()) {
        out += ':';
        out += type;
    }
    out += '>';
    out += value;
}

// A record whose path is not measured. A wrong value is named (on
// standard error, where no data format's answer holds it: the log
// written back, or its score) and fails the run; a station with no
// place, common in a log, does neither.
void count_failure(Log &log, const Record &record, const Contact &contact)
{
    if (contact.failure == Contact::unplaced) {
        ++log.counts.unplaced;
        return;
    }
    ++log.counts.refused;
    log.status = exit_refused;
    if (!log.report || log.scores != nullptr)
        say(log, record.line, contact.error, record.number);
}

// Where a record has no <EOR>.
constexpr size_t no_eor = static_cast<size_t>(-1);

// Answers the pending record, which ends at `end`: past its <EOR>, which
// is at `eor`, or at the end of the log where it has none (no_eor); and
// writes it.
void answer_record(Log &log, const char *text, size_t eor, size_t end)
{
    say_characters(log);
    Record record;
    record.number = ++log.records;
    record.line = log.line + lines_in(text, log.first_tag);
    for (int n = 0; n < Record::names; ++n)
        record.field[n] = adif_words(std::string_view(text + log.field[n].at, log.field[n].size));
    const auto view = [text](Span s) { return std::string_view(text + s.at, s.size); };
    record.cut = view(log.cut);

    ++log.counts.read;
    // What --adif=fill keeps is not looked at, but for a record read
    // short of a field's length, which is refused.
    const bool logged = !record.field[Record::distance].empty();
    if (logged && record.cut.empty() && !log.settings.adif_replace && !log.report) {
        ++log.counts.kept;
        return log.sink.pass(text, end);
    }
    Contact contact;
    answer_contact(record, log.settings, contact);
    if (log.report) {
        if (log.scores != nullptr) {
            score_adif(*log.scores, contact);
        } else {
            log.settings.format->contact(contact, log.settings, log.sink);
            log.sink.spill();
        }
        if (contact.error.empty())
            ++log.counts.answered;
        else
            count_failure(log, record, contact);
        return;
    }
    // A DISTANCE that holds a tag whole keeps it: replaced, the tag would
    // go with the value.
    for (const DistanceField &d : log.distances)
        if (contact.error.empty() && holds_adif_tag(view(d.data))) {
            contact.failure = Contact::invalid;
            contact.error = "a DISTANCE that holds a tag, which replacing it would drop";
        }
    double km;
    if (!contact_distance(contact, km)) {
        count_failure(log, record, contact);
        return log.sink.pass(text, end);
    }
    ++(logged ? log.counts.replaced : log.counts.added);
    const std::string value = distance_text(km);
    std::string &out = log.sink.text;
    if (log.distances.empty()) {
        // A new field goes before the <EOR>, in its case, or after the
        // last field.
        const size_t at = eor != no_eor ? eor : log.last_end;
        const bool lower = eor != no_eor && text[eor + 1] == 'e';
        log.sink.pass(text, at);
        put_distance(out, lower ? "distance" : "DISTANCE", "", value);
        return log.sink.pass(text + at, end - at);
    }
    size_t from = 0;
    for (const DistanceField &d : log.distances) {
        log.sink.pass(text + from, d.tag - from);
        put_distance(out, view(d.name), view(d.type), value);
        from = d.end;
    }
    log.sink.pass(text + from, end - from);
}

// The pending text: from `base` in the input's block to its end.
struct Pending {
    Input &input;
    size_t base = 0;
    const char *text() const { return input.data + base; }
    size_t size() const { return input.size - base; }
};

// The pending text up to `end` is written: its lines are counted, and it
// goes (once before the next read, not a copy for each record).
void drop(Log &log, Pending &input, size_t end)
{
    log.line += lines_in(input.text(), end);
    input.base += end;
}

// The same of a header or a record, whose end is there.
void done_with(Log &log, Pending &input, size_t end)
{
    drop(log, input, end);
    forget_record(log);
    log.lenient = false;
}

// What a fault makes of the rest.
void fail(Log &log, const char *text, const AdifPiece &piece)
{
    static const char *const faults[] = {
        "a tag with no closing '>'",
        "a field whose length is not a number",
        "a field whose data runs past the end of the input",
    };
    say_characters(log);
    std::string what = faults[piece.fault];
    what += log.report ? "; the rest of the log is not read"
                       : "; the rest of the log is written back as it is";
    say(log, log.line + lines_in(text, static_cast<size_t>(piece.tag - text)), what);
    log.status = exit_refused;
    log.passing = true;
}

// An input that is not read at all: named, and in the log's own output
// written back as it came, as the rest is after a fault.
void refuse_input(Log &log, const char *why)
{
    say(log, 0, why);
    log.status = exit_refused;
    log.passing = true;
}

// Takes every whole piece of the input; what is left is the pending
// text's start, and `scan` where the search for the next piece resumes.
void take(Log &log, Pending &input, size_t &scan, bool at_end)
{
    while (!log.passing) {
        const char *text = input.text();
        AdifPiece piece;
        next_adif_piece(text + scan, text + input.size(), at_end, log.lenient, piece,
                        &log.resume);
        switch (piece.kind) {
        case AdifPiece::more:
            scan = static_cast<size_t>(piece.tag - text);
            // Text before any field goes out as it is, whatever follows:
            // a log written as it goes comes back so, its line ends too.
            if (log.fields == 0 && scan > 0) {
                if (!log.report)
                    log.sink.pass(text, scan);
                drop(log, input, scan);
                scan = 0;
            }
            return;
        case AdifPiece::unreadable:
            fail(log, text, piece);
            continue;
        case AdifPiece::field:
            if (piece.by_characters && !log.said_characters) {
                log.said_characters = true;
                log.characters_line =
                    log.line + lines_in(text, static_cast<size_t>(piece.tag - text));
            }
            note_field(log, text, piece);
            scan = static_cast<size_t>(piece.end - text);
            continue;
        case AdifPiece::end_of_header:
        case AdifPiece::end_of_record: {
            const size_t end = static_cast<size_t>(piece.end - text);
            // An <EOR> of no fields ends no record: it is text, as a
            // header is.
            if (piece.kind == AdifPiece::end_of_record && log.fields > 0)
                answer_record(log, text, static_cast<size_t>(piece.tag - text), end);
            else if (!log.report)
                log.sink.pass(text, end);
            done_with(log, input, end);
            scan = 0;
            continue;
        }
        case AdifPiece::none:
            // The last record may go without its <EOR>.
            if (log.fields > 0)
                answer_record(log, text, no_eor, input.size());
            else if (!log.report)
                log.sink.pass(text, input.size());
            done_with(log, input, input.size());
            scan = 0;
            return;
        }
    }
    // After a fault all of it goes out as it came.
    if (!log.report)
        log.sink.pass(input.text(), input.size());
    input.base = input.input.size;
    scan = 0;
}

// At the end of an input: one in which no record was found is named, as
// a CSV or an empty file is no log.
void end_input(Log &log)
{
    if (log.first.what != Unreadable::none)
        return;
    if (log.records == log.records_before && !log.passing) {
        // A field of the header alone counted characters: that goes
        // unsaid, and the next input may say it of its own.
        if (log.characters_line != 0) {
            log.characters_line = 0;
            log.said_characters = false;
        }
        say(log, 0, "no record found; an ADI log's records are <NAME:LENGTH>DATA fields "
                    "ended by <EOR>");
        log.status = exit_refused;
        return;
    }
    log.read_as_log = true;
}

// The line that sums up the run, where an input was read as a log.
void sum_up(Log &log)
{
    if (!log.read_as_log || log.settings.quiet)
        return;
    const Counts &c = log.counts;
    const auto n = [](long count) { return std::to_string(count); };
    std::string line = "zarv: records: " + n(c.read) + " read, ";
    if (log.report)
        line += n(c.answered) + " answered, ";
    else
        line += n(c.added) + " DISTANCE added, " + n(c.kept) + " kept, " + n(c.replaced) +
                " replaced, ";
    line += n(c.unplaced) + " without a place, " + n(c.refused) + " refused\n";
    log.streams.err += line;
}

// Hands on what is written and said so far; false where writing failed.
bool hand_on(Log &log)
{
    Streams &streams = log.streams;
    if (streams.flush_err != nullptr && !streams.err.empty())
        streams.flush_err(streams.context, streams.err);
    return log.sink.drain();
}

// Reads one input, a log of its own, to its end: false where a read or a
// write failed.
bool read_log(Log &log, const char *name)
{
    Streams &streams = log.streams;
    Sink &sink = log.sink;
    // Nothing of one input's reading goes on into the next.
    log.file = name;
    log.first_line = log.line;
    log.records_before = log.records;
    log.first = FirstBytes();
    log.lenient = false;
    log.passing = false;
    log.resume = AdifResume();
    forget_record(log);
    Input block;
    Pending input{block};
    size_t scan = 0;
    bool first = true;
    MarkAlone mark;
    char last = '\n';
    while (true) {
        // What is done goes out before a read that would wait, as in a
        // batch.
        if (streams.waits != nullptr && streams.waits(streams.context) && !hand_on(log))
            return false;
        if (input.base > 0) {
            block.size -= input.base;
            std::memmove(block.data, input.text(), block.size);
            input.base = 0;
        }
        char *at = block.room(read_size);
        const long n = streams.read != nullptr ? streams.read(streams.context, at, read_size) : 0;
        if (n < 0) {
            // What was read goes out as it came, as far as it goes.
            if (!log.report)
                sink.pass(input.text(), input.size());
            hand_on(log);
            return false;
        }
        block.size += static_cast<size_t>(n);
        mark.look(at, static_cast<size_t>(n));
        if (n > 0)
            last = at[n - 1];
        // The text waits until its first bytes tell whether it is read at
        // all; they tell at the end of the input, if not before.
        if (!log.first.decided) {
            if (!look_at(log.first, at, static_cast<size_t>(n), n == 0))
                continue;
            if (const char *why = unreadable_message(log.first.what))
                refuse_input(log, why);
        }
        // A file whose first byte is no '<' begins with a header, whose
        // free text may hold any '<'.
        if (first && block.size > 0) {
            first = false;
            log.lenient = block.data[0] != '<';
        }
        take(log, input, scan, n == 0);
        if (sink.failed)
            return false;
        if (n == 0)
            break;
    }
    end_input(log);
    // The next input's first line follows this one's last, ended or not;
    // a mark alone is no line.
    if (last != '\n' && !mark.alone())
        ++log.line;
    return true;
}

}  // namespace

int run_adif(const Settings &settings, Streams &streams)
{
    Sink sink{streams.out, streams.flush, streams.context};
    Log log(settings, streams, sink);
    // The log itself, or a data format's answers.
    log.report = settings.format != nullptr;
    Scores scores;
    scores.scoring = {settings.rule, settings.multiplier};
    if (settings.score)
        log.scores = &scores;
    else if (log.report)
        settings.format->begin_contacts(settings, sink);
    else if (streams.exact != nullptr)
        streams.exact(streams.context);  // the log's own line ends, whatever they are
    bool stopped = false;
    const int read = read_inputs(settings, streams, [&](const char *name) {
        stopped = !read_log(log, name);
        return !stopped;
    });
    // A run stopped by a read or a write that failed is summed up all the
    // same, as far as it went.
    if (stopped) {
        sum_up(log);
        return exit_io_error;
    }
    if (settings.score)
        write_scores(scores, settings, sink);
    else if (log.report)
        settings.format->end(true, settings, sink);
    sum_up(log);
    if (!hand_on(log))
        return exit_io_error;
    return read != exit_report ? read : log.status;
}

}  // namespace zarv
