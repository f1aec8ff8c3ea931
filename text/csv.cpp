#include "text/csv.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zarv {

namespace {

constexpr char bom[] = "\xEF\xBB\xBF";

using State = CsvReader::State;

void append(CsvReader &r, const char *from, const char *to)
{
    if (r.count < r.keep)
        r.bytes.append(from, static_cast<size_t>(to - from));
}

void end_field(CsvReader &r)
{
    if (r.count < r.keep)
        r.ends.push_back(r.bytes.size);
    ++r.count;
    r.state = State::field_start;
}

// Ends the record being read and hands it out.
void end_record(CsvReader &r, CsvRecord &record, bool unclosed)
{
    // A line of no byte at all, not even a quote, is blank.
    record.blank = r.count == 0 && r.bytes.size == 0 && !r.record_quoted;
    end_field(r);
    record.bytes = r.bytes.data != nullptr ? r.bytes.data : "";  // an empty field is no null
    record.ends = r.ends.data();
    record.kept = r.ends.size();
    record.count = r.count;
    record.line = r.record_line;
    record.unclosed = unclosed;
    r.in_record = false;
    r.record_quoted = false;
    r.record_done = true;
}

// The record handed out last is cleared before the next is read, as its
// fields point into the reader until then.
void clear_done(CsvReader &r)
{
    if (!r.record_done)
        return;
    r.record_done = false;
    r.bytes.size = 0;
    r.ends.clear();
    r.count = 0;
}

// Counts the lines that the quoted bytes from `from` to `to` end: at LF,
// at CR, and once at CR LF, though the two come in different reads.
void count_lines(CsvReader &r, const char *from, const char *to)
{
    if (from == to)
        return;
    if (std::memchr(from, '\r', static_cast<size_t>(to - from)) == nullptr) {
        r.line += std::count(from, to, '\n') - (r.quoted_cr && *from == '\n' ? 1 : 0);
        r.quoted_cr = false;
        return;
    }
    for (const char *c = from; c < to; ++c) {
        if (*c == '\r' || (*c == '\n' && !r.quoted_cr))
            ++r.line;
        r.quoted_cr = *c == '\r';
    }
}

// Reads the bytes from `q` to `end` into the record; gives true where it
// ended (q then past its line end: LF, CR LF, or a CR alone).
bool parse(CsvReader &r, const char *&q, const char *end, CsvRecord &record)
{
    const char separator = r.separator;
    while (q < end) {
        // The LF of a CR LF whose CR ended the record before.
        if (r.cr_ended) {
            r.cr_ended = false;
            if (*q == '\n' && ++q == end)
                return false;
        }
        if (!r.in_record) {
            r.in_record = true;
            r.record_line = r.line;
        }
        switch (r.state) {
        case State::field_start:
            if (*q == '"') {
                ++q;
                r.state = State::quoted;
                r.record_quoted = true;
            } else {
                r.state = State::unquoted;  // the byte is read again as such
            }
            break;
        case State::unquoted: {
            const char *from = q;
            while (q < end && *q != separator && *q != '\n' && *q != '\r')
                ++q;
            append(r, from, q);
            if (q == end)
                return false;
            const char c = *q++;
            if (c == separator) {
                end_field(r);
                break;
            }
            r.cr_ended = c == '\r';
            ++r.line;
            end_record(r, record, false);
            return true;
        }
        case State::quoted: {
            const char *from = q;
            const void *quote = std::memchr(q, '"', static_cast<size_t>(end - q));
            q = quote != nullptr ? static_cast<const char *>(quote) : end;
            count_lines(r, from, q);
            append(r, from, q);
            if (q == end)
                return false;
            r.quoted_cr = false;  // a CR before the quote is no CR LF's
            ++q;
            r.state = State::quote_in_quoted;
            break;
        }
        case State::quote_in_quoted:
            if (*q == '"') {
                append(r, q, q + 1);
                ++q;
                r.state = State::quoted;
            } else {
                // The quote closed the field; what follows it is read as
                // unquoted, up to the separator or the line's end.
                r.state = State::unquoted;
            }
            break;
        }
    }
    return false;
}

// The separator the first record holds most often outside quotes.
char find_separator(std::string_view first)
{
    const char candidates[] = {',', ';', '\t'};
    size_t counts[3] = {0, 0, 0};
    bool quoted = false;
    for (char c : first) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted)
            for (int i = 0; i < 3; ++i)
                counts[i] += c == candidates[i] ? 1 : 0;
    }
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (counts[i] > counts[best])
            best = i;
    return candidates[best];
}

// Takes what is held back into the first record's bytes.
void hold_in_first(CsvReader &r)
{
    r.first.append(r.pending, r.pending_at, std::string::npos);
    r.pending.clear();
    r.pending_at = 0;
}

// Sets the separator from the first record, which is then held back to
// be read.
void settle_separator(CsvReader &r)
{
    r.separator = find_separator(r.first);
    r.pending = std::move(r.first);
    r.pending_at = 0;
    r.first = std::string();
}

// Takes the bytes from `p` into the first record's up to its end, a line
// end outside quotes after a byte that is none (blank lines before it are
// taken with it), or up to csv_sought bytes of it; true once the
// separator is set from them.
bool seek_separator(CsvReader &r, const char *&p, const char *end)
{
    hold_in_first(r);
    const char *q = p;
    const char *stop = p + std::min(static_cast<size_t>(end - p),
                                    csv_sought - std::min(csv_sought, r.first.size()));
    for (; q < stop; ++q) {
        if (*q == '"') {
            r.first_quoted = !r.first_quoted;
        } else if ((*q == '\n' || *q == '\r') && !r.first_quoted) {
            if (r.first_begun)
                break;
            continue;
        }
        r.first_begun = true;
    }
    const bool found = q < stop;
    if (found)
        ++q;
    r.first.append(p, static_cast<size_t>(q - p));
    p = q;
    if (!found && r.first.size() < csv_sought)
        return false;
    settle_separator(r);
    return true;
}

// Reads on in what is held back; true where a record ended in it.
bool parse_pending(CsvReader &r, CsvRecord &record)
{
    if (r.pending_at >= r.pending.size())
        return false;
    const char *q = r.pending.data() + r.pending_at;
    const bool ended = parse(r, q, r.pending.data() + r.pending.size(), record);
    r.pending_at = static_cast<size_t>(q - r.pending.data());
    if (r.pending_at == r.pending.size()) {
        r.pending.clear();
        r.pending_at = 0;
    }
    return ended;
}

}  // namespace

bool csv_next(CsvReader &r, const char *&p, const char *end, CsvRecord &record)
{
    clear_done(r);
    if (!r.started) {
        while (p < end && r.bom_matched < 3 && *p == bom[r.bom_matched]) {
            ++p;
            ++r.bom_matched;
        }
        if (r.bom_matched < 3 && p == end)
            return false;  // the mark, or not: the next byte tells
        r.started = true;
        if (r.bom_matched < 3)
            r.pending.append(bom, static_cast<size_t>(r.bom_matched));  // bytes, not a mark
    }
    if (r.separator == 0 && !seek_separator(r, p, end))
        return false;
    if (parse_pending(r, record))
        return true;
    return parse(r, p, end, record);
}

bool csv_last(CsvReader &r, CsvRecord &record)
{
    clear_done(r);
    if (!r.started) {
        r.started = true;
        r.pending.append(bom, static_cast<size_t>(r.bom_matched));
    }
    if (r.separator == 0) {
        hold_in_first(r);
        settle_separator(r);
    }
    if (parse_pending(r, record))
        return true;
    if (!r.in_record)
        return false;
    end_record(r, record, r.state == State::quoted);
    r.state = State::field_start;
    return true;
}

CsvBytes::~CsvBytes()
{
    std::free(data);
}

void CsvBytes::append(const char *from, size_t count)
{
    if (count == 0)
        return;
    if (capacity - size < count) {
        const size_t wanted = std::max(capacity * 2, size + count);
        char *grown = static_cast<char *>(std::realloc(data, wanted));
        if (grown == nullptr)
            throw std::bad_alloc();
        data = grown;
        capacity = wanted;
    }
    std::memcpy(data + size, from, count);
    size += count;
}

// The bytes a field written with commas is quoted for.
constexpr struct QuotedFor {
    bool is[256];
    constexpr QuotedFor() : is()
    {
        for (unsigned char c : {',', '"', '\r', '\n'})
            is[c] = true;
    }
} quoted_for;

bool csv_needs_quotes(std::string_view text)
{
    // A byte at a time from a table: find_first_of would search the four
    // bytes for each byte of the field.
    for (char c : text)
        if (quoted_for.is[static_cast<unsigned char>(c)])
            return true;
    return false;
}

void put_csv_quoted_part(std::string &out, std::string_view part)
{
    for (size_t at = 0; at < part.size();) {
        const size_t quote = std::min(part.find('"', at), part.size());
        out.append(part, at, quote - at);
        if (quote < part.size())
            out += "\"\"";
        at = quote + 1;
    }
}

void put_csv_field(std::string &out, std::string_view text)
{
    if (!csv_needs_quotes(text)) {
        out += text;
        return;
    }
    out += '"';
    put_csv_quoted_part(out, text);
    out += '"';
}

}  // namespace zarv
