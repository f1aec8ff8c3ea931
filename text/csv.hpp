// CSV (RFC 4180) read as it comes: the bytes are handed on in whatever
// pieces a read gives, and a record may span any number of them and of
// lines. Fields are separated by one byte (a comma, a semicolon or a tab,
// found from the first record where none is given); a field in double
// quotes holds separators, line breaks and "" for a quote. A UTF-8
// byte-order mark at the very start is skipped; a record ends at LF,
// CR LF or a CR alone (outside quotes). What RFC 4180 does not allow is
// read as the spreadsheets and Python's reader read it: a quote inside a
// field that did not begin with one is a quote, text after a closing
// quote is kept, and a lone CR ends a line, as old Macs wrote them. Knows
// nothing of what the fields mean.
#ifndef ZARV_TEXT_CSV_HPP
#define ZARV_TEXT_CSV_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarv {

// One record as read: its fields' bytes unquoted, the first `kept` of its
// `count` fields, pointing into the reader (until it reads on).
struct CsvRecord {
    const char *bytes = nullptr;
    const size_t *ends = nullptr;  // where each kept field ends in `bytes`
    size_t kept = 0;
    size_t count = 0;
    long line = 0;         // the line of its input it begins on, from 1
    bool unclosed = false;  // the input ended inside a quoted field
    bool blank = false;     // a line of no byte, not even "": one empty field

    std::string_view field(size_t i) const
    {
        const size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(bytes + begin, ends[i] - begin);
    }
};

// The bytes of a record's fields. The block grows by realloc, which moves
// a large block by remapping its pages rather than copying them, so that
// a field of L bytes costs L while it grows, not twice that.
struct CsvBytes {
    char *data = nullptr;
    size_t size = 0, capacity = 0;
    CsvBytes() = default;
    CsvBytes(const CsvBytes &) = delete;
    CsvBytes &operator=(const CsvBytes &) = delete;
    ~CsvBytes();
    void append(const char *from, size_t count);
};

// The most of the first record the separator is sought in, so that a
// first record that never ends (a quote never closed) is not held twice.
constexpr size_t csv_sought = 1 << 20;

struct CsvReader {
    // The byte between fields; 0 until found from the first record that
    // is not a blank line (its first csv_sought bytes): the one of ',', ';' and tab it holds most
    // often outside quotes, the earlier of them in that order on a tie,
    // and ',' where it holds none.
    char separator = 0;
    // At most this many fields of a record are kept, so that a record's
    // cost is the bytes of those; the rest are only counted.
    size_t keep = SIZE_MAX;

    // What follows is the reader's own.
    enum class State : unsigned char { field_start, unquoted, quoted, quote_in_quoted };
    State state = State::field_start;
    bool started = false;     // past the byte-order mark, or what is none
    int bom_matched = 0;      // bytes of the mark matched so far
    bool in_record = false;   // a byte of the record being read was taken
    bool record_done = false;  // the last record was handed out: clear it first
    long line = 1;            // the line being read
    long record_line = 1;     // where the record being read began
    CsvBytes bytes;           // the kept fields' bytes, one after another
    std::vector<size_t> ends;
    size_t count = 0;          // fields of the record ended so far
    bool record_quoted = false;  // the record being read has a quoted field
    bool cr_ended = false;   // the last record ended at CR: an LF next is its CR LF's
    bool quoted_cr = false;  // the quoted bytes read last ended in CR
    // Bytes read before their turn: of the first record, while its
    // separator is sought, and of a mark that was not one.
    std::string first;   // the first record as it came, while sought
    bool first_quoted = false;  // the search is inside quotes
    bool first_begun = false;   // a byte of it that is no line end was sought
    std::string pending;
    size_t pending_at = 0;
};

// Reads on from `p` to `end`: gives true with a whole record in `record`
// (p then past it; call again for the next), or false when every byte is
// taken and no record has ended.
bool csv_next(CsvReader &reader, const char *&p, const char *end, CsvRecord &record);

// At the end of the input: gives true with a record that was still being
// read (or that the bytes held back hold), and false when none is left;
// call until it gives false.
bool csv_last(CsvReader &reader, CsvRecord &record);

// Appends `text` as one field of CSV written with commas: in quotes, its
// quotes doubled, where it holds a comma, a quote, CR or LF.
void put_csv_field(std::string &out, std::string_view text);

// The same in parts, for a long field written in pieces: whether it is
// quoted, and a part of it with its quotes doubled.
bool csv_needs_quotes(std::string_view text);
void put_csv_quoted_part(std::string &out, std::string_view part);

}  // namespace zarv

#endif
