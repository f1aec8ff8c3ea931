#include "cli/run/csv_input.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/format/format.hpp"
#include "cli/format/json_text.hpp"
#include "cli/run/input.hpp"
#include "cli/run/options.hpp"
#include "cli/run/request.hpp"
#include "cli/status.hpp"
#include "text/csv.hpp"
#include "text/numbers.hpp"

namespace zarv {

namespace {

// The most columns a header may have: a spreadsheet's (LibreOffice's and
// Excel's 16,384), so that a row's cost stays that of the bytes it holds.
constexpr size_t most_columns = 16384;

// A message's list of a header's names is cut after this many bytes.
constexpr size_t names_shown = 200;

// The state of a run between its rows.
struct CsvRun {
    const Settings &settings;
    Streams &streams;
    Sink &sink;
    Kind kind;
    bool json;
    long line = 0;  // lines of the inputs before the one being read
    int status = exit_report;
    bool refused = false;  // the columns are not in the first header: the run ends
    bool started = false;  // the first header is read and the answer's written
    std::vector<std::string> header;  // the first input's names
    std::vector<std::string> names;   // the same as the answer writes them, unique
    std::vector<std::string> members;  // in JSON, each name as `"name":`, made once
    size_t columns[2] = {0, 0};       // the columns asked for, from 0
    size_t wanted = 0;                // the fields a row needs to hold them
    std::string answer;               // a JSON answer, before the row's fields join it
};

// A message on standard error, of `file` (null: standard input alone).
void say(CsvRun &run, const char *file, const std::string &what)
{
    std::string &err = run.streams.err;
    err += "zarv: ";
    if (file != nullptr)
        err += input_label(file) + ": ";
    err += what;
    err += '\n';
    if (run.streams.flush_err != nullptr)
        run.streams.flush_err(run.streams.context, err);
}

bool ascii_equal_any_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// 'Call', 'Locator', 'Name': the header's names for a message, cut short
// where they are many.
std::string names_of(const std::vector<std::string> &header)
{
    std::string list;
    for (size_t i = 0; i < header.size(); ++i) {
        if (list.size() > names_shown)
            return list + " and " + std::to_string(header.size() - i) + " more";
        list += (i > 0 ? ", '" : "'") + header[i] + "'";
    }
    return list;
}

// Finds the column `column` names in `header`: a name as written, else
// the one name that differs from it in the case of ASCII letters alone,
// else a number from 1; gives why it is none.
std::string find_column(const std::vector<std::string> &header, std::string_view column,
                        size_t &index)
{
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == column) {
            index = i;
            return "";
        }
    size_t found = 0;
    for (size_t i = 0; i < header.size(); ++i)
        if (ascii_equal_any_case(header[i], column)) {
            index = i;
            ++found;
        }
    if (found == 1)
        return "";
    const std::string named = "'" + std::string(column) + "'";
    if (found > 1)
        return "--columns: " + named + " is the name of " + std::to_string(found) +
               " columns in other cases; give it as the header writes it, or by number";
    if (!column.empty() && column.size() < 10 &&
        column.find_first_not_of("0123456789") == std::string_view::npos) {
        const size_t number = std::stoul(std::string(column));
        if (number >= 1 && number <= header.size()) {
            index = number - 1;
            return "";
        }
        if (number == 0)
            return "--columns: columns are counted from 1";
        return "--columns: column " + named + " is past the header's " +
               std::to_string(header.size()) + (header.size() == 1 ? " column" : " columns");
    }
    return "--columns: the header has no column " + named + "; its columns are " +
           names_of(header);
}

// The names of the input's columns as the answer writes them: a name the
// answer has itself (`reserved`) gets "input_" before it, and one that
// is still taken "_2", "_3" and so on after it, so that every name of the
// answer is one column's.
std::vector<std::string> unique_names(const std::vector<std::string> &header,
                                      const std::vector<std::string> &reserved)
{
    std::set<std::string> taken(reserved.begin(), reserved.end());
    std::vector<std::string> names;
    for (const std::string &name : header) {
        const std::string base =
            std::find(reserved.begin(), reserved.end(), name) != reserved.end() ? "input_" + name
                                                                               : name;
        std::string unique = base;
        for (long n = 2; taken.count(unique) > 0; ++n)
            unique = base + "_" + std::to_string(n);
        taken.insert(unique);
        names.push_back(unique);
    }
    return names;
}

// The answer's own names: those of its CSV header, and "line".
std::vector<std::string> answer_names(const CsvRun &run)
{
    std::string header;
    Sink scratch{header};
    begin_answers(run.kind, false, run.settings, scratch);
    std::vector<std::string> names = {"line"};
    if (!header.empty() && header.back() == '\n')
        header.pop_back();
    for (size_t at = 0; at <= header.size();) {
        const size_t comma = std::min(header.find(',', at), header.size());
        names.push_back(header.substr(at, comma - at));
        at = comma + 1;
    }
    return names;
}

// Reads the first header of the run: finds the columns asked for, and
// writes the answer's header; false, with the message said, where a
// column is none.
bool start(CsvRun &run, const char *file, const CsvRecord &record)
{
    for (size_t i = 0; i < record.kept; ++i)
        run.header.emplace_back(record.field(i));
    for (int c = 0; c < run.settings.column_count; ++c) {
        const std::string why = find_column(run.header, run.settings.columns[c], run.columns[c]);
        if (!why.empty()) {
            run.streams.err += option_error((file != nullptr ? input_label(file) + ": " : "") + why);
            return false;
        }
        run.wanted = std::max(run.wanted, run.columns[c] + 1);
    }
    run.started = true;
    // In JSON the row's fields are members of an object of their own.
    run.names = unique_names(run.header, run.json ? std::vector<std::string>() : answer_names(run));
    for (const std::string &name : run.names) {
        std::string member;
        put_json_string(member, name);
        run.members.push_back(member + ':');
    }
    if (!run.json) {
        std::string &out = run.sink.text;
        out += "line,";
        for (const std::string &name : run.names) {
            put_csv_field(out, name);
            out += ',';
        }
    }
    begin_answers(run.kind, false, run.settings, run.sink);
    return true;
}

// A field of the row asked for, without the blanks around it that a
// word of a batch line would not have.
std::string_view trimmed(std::string_view field)
{
    const size_t first = field.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return field.substr(field.size());  // empty, where the field is: never null
    return field.substr(first, field.find_last_not_of(" \t") - first + 1);
}

// A field of the row in CSV, a long one in pieces, the sink handing
// each on.
void put_copied_field(Sink &sink, std::string_view field)
{
    const size_t piece = Sink::block_size / 4;
    const bool quoted = csv_needs_quotes(field);
    if (quoted)
        sink.text += '"';
    for (size_t at = 0; at < field.size(); at += piece) {
        sink.spill();
        if (quoted)
            put_csv_quoted_part(sink.text, field.substr(at, piece));
        else
            sink.text += field.substr(at, piece);
    }
    if (quoted)
        sink.text += '"';
    sink.spill();
}

// A field of the row as a JSON string: whole where it is printable ASCII
// with nothing to escape, as most fields are, else escaped in pieces.
void put_json_field(Sink &sink, std::string_view field)
{
    for (char c : field)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\')
            return put_json_string(sink.text, field, &sink);
    sink.text += '"';
    sink.text += field;
    sink.text += '"';
}

// Answers one row numbered `line`: its fields, then the answer to the
// columns asked for, or why it has none.
void answer_row(CsvRun &run, long line, const CsvRecord &record)
{
    const Settings &settings = run.settings;
    Sink &sink = run.sink;
    std::string &out = sink.text;
    Fault fault;
    // As a request hands them on: a position's words are most_position_words
    // views, those it has not of no data.
    std::string_view words[most_position_words];
    if (record.unclosed) {
        fault.error = Error::unclosed_quote;
    } else if (record.count < run.wanted) {
        fault.error = Error::short_row;
        fault.count = static_cast<int>(record.count);  // fewer than the header's
        fault.wanted = static_cast<int>(run.wanted);
    } else {
        for (int c = 0; c < settings.column_count; ++c) {
            words[c] = trimmed(record.field(run.columns[c]));
            if (words[c].data() == nullptr)
                words[c] = std::string_view("", 0);  // a word, though empty
        }
    }
    // The fields the header names; of a quoted field that never closes,
    // which holds all the rest of the input, none.
    const size_t copied = std::min(run.names.size(), record.kept - (record.unclosed ? 1 : 0));
    const auto field = [&](size_t i) { return i < copied ? record.field(i) : std::string_view(); };
    if (run.json) {
        out += "{\"line\":";
        put_line_digits(out, line);
        out += ",\"row\":{";
        for (size_t i = 0; i < run.names.size(); ++i) {
            if (i > 0)
                out += ',';
            out += run.members[i];
            put_json_field(sink, field(i));
        }
        out += '}';
    } else {
        put_line_digits(out, line);
        out += ',';
        for (size_t i = 0; i < run.names.size(); ++i) {
            put_copied_field(sink, field(i));
            out += ',';
        }
    }
    // The answer without a line number, which came first; a JSON answer
    // is an object of its own until its members join the row's.
    run.answer.clear();
    Sink scratch{run.answer};
    Sink &to = run.json ? scratch : sink;
    const int status = fault.error != Error::none
                           ? respond_fault(run.kind, 0, fault, settings, to)
                           : settings.mode->respond(run.kind, 0, words, settings, to);
    if (status != exit_report)
        run.status = exit_refused;
    if (run.json) {
        const bool object = !run.answer.empty() && run.answer[0] == '{';
        out += ',';
        out.append(run.answer, object ? 1 : 0, std::string::npos);
    }
}

// Whether a later input's header is the first's, name for name.
bool same_header(const std::vector<std::string> &header, const CsvRecord &record)
{
    if (record.count != header.size() || record.kept != header.size())
        return false;
    for (size_t i = 0; i < header.size(); ++i)
        if (record.field(i) != header[i])
            return false;
    return true;
}

// Answers every row of one input, read to its end; false where a read or
// a write failed, or where the run is refused.
bool answer_input(CsvRun &run, const char *file)
{
    Streams &streams = run.streams;
    Sink &sink = run.sink;
    CsvReader reader;
    reader.separator = run.settings.separator;
    reader.keep = most_columns + 1;
    bool header_read = false, skipped = false;
    long rows = 0;
    const auto take = [&](const CsvRecord &record) {
        if (skipped)
            return true;
        // Blank lines are skipped, as a batch skips them; a row of "" is
        // one empty field.
        if (record.blank)
            return true;
        if (header_read) {
            ++rows;
            answer_row(run, run.line + record.line, record);
            return true;
        }
        header_read = true;
        if (record.unclosed || record.count > most_columns) {
            say(run, file,
                "line " + std::to_string(record.line) + ": " +
                    (record.unclosed ? std::string("a quoted field of the header is not closed")
                                     : "the header has more than " + std::to_string(most_columns) +
                                           " columns") +
                    "; its rows are not answered");
            run.status = exit_refused;
            skipped = true;
            return true;
        }
        if (!run.started) {
            if (!start(run, file, record)) {
                run.refused = true;
                return false;
            }
        } else if (!same_header(run.header, record)) {
            say(run, file,
                "its header is not the first input's (" + names_of(run.header) +
                    "); its rows are not answered");
            run.status = exit_refused;
            skipped = true;
            return true;
        }
        reader.keep = run.header.size();
        return true;
    };

    std::vector<char> block(read_size);
    CsvRecord record;
    bool read_any = false;
    MarkAlone mark;
    char last = '\n';
    while (true) {
        // What is answered goes out before a read that would wait.
        if (streams.waits != nullptr && streams.waits(streams.context) && !sink.drain())
            return false;
        const long n = streams.read != nullptr ? streams.read(streams.context, block.data(), read_size) : 0;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        read_any = true;
        mark.look(block.data(), static_cast<size_t>(n));
        last = block[static_cast<size_t>(n) - 1];
        const char *p = block.data(), *end = p + n;
        while (csv_next(reader, p, end, record)) {
            if (!take(record))
                return false;
            sink.spill();
            if (sink.failed)
                return false;
        }
    }
    while (csv_last(reader, record))
        if (!take(record))
            return false;
    // Lines are counted on across the inputs, as a batch counts them.
    run.line += reader.line - 1 +
                (read_any && last != '\n' && last != '\r' && !mark.alone() ? 1 : 0);
    if (!header_read) {
        say(run, file, "no header row: the input is empty");
        run.status = exit_refused;
    } else if (rows == 0 && !skipped) {
        say(run, file, "a header and no rows");
        run.status = exit_refused;
    }
    return true;
}

}  // namespace

int run_csv_batch(const Settings &settings, Streams &streams)
{
    Sink sink{streams.out, streams.flush, streams.context};
    Kind kind = Kind::coordinates;
    kind_for(settings, no_words, static_cast<size_t>(settings.column_count), kind);
    CsvRun run{settings, streams, sink, kind, settings.format == &json_format, 0, exit_report,
               false, false, {}, {}, {}, {0, 0}, 0, {}};
    bool stopped = false;
    const int read = read_inputs(settings, streams, [&](const char *file) {
        stopped = !answer_input(run, file);
        return !stopped;
    });
    if (run.refused)
        return exit_usage;
    if (stopped)
        return exit_io_error;
    settings.format->end(run.started, settings, sink);
    if (!sink.drain())
        return exit_io_error;
    return read != exit_report ? read : run.status;
}

}  // namespace zarv
