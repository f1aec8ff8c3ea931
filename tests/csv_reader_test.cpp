// The CSV reader (text/csv.hpp): each case's input read whole, a byte at
// a time, and cut in two at every place, must give the same records.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/csv.hpp"

namespace {

using zarv::CsvReader;
using zarv::CsvRecord;

// A copy of one record that owns its strings, since the single CsvRecord is filled again for each
// record read. The cases and taken() fill it by position, so the order of the members matters.
struct Read {
    std::vector<std::string> fields;
    // Fields in the record, which can be more than were kept: "a,b,c,d" with a keep of 2 gives two
    // strings and a count of 4.
    size_t count;
    long line;
    // The input ended inside quotes; the field then holds all that followed the quote, a final
    // line end included.
    bool unclosed;
    // Tells an empty line from a row holding just "", as both have one empty field and a count of
    // 1.
    bool blank = false;
    bool operator==(const Read &o) const
    {
        return fields == o.fields && count == o.count && line == o.line &&
               unclosed == o.unclosed && blank == o.blank;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Read.
// Without it a failure would show raw bytes.
void PrintTo(const Read &r, std::ostream *os)
{
    *os << "{line " << r.line << ", " << r.count << " fields" << (r.unclosed ? ", unclosed" : "")
        << (r.blank ? ", blank" : "") << ":";
    // PrintToString escapes control characters, so a stray CR or LF in a field can be seen in the
    // message.
    for (const std::string &f : r.fields)
        *os << " [" << testing::PrintToString(f) << "]";
    *os << "}";
}

Read taken(const CsvRecord &record)
{
    Read r{{}, record.count, record.line, record.unclosed, record.blank};
    // Goes up to kept, not count, as fields past the limit are counted but not held.
    for (size_t i = 0; i < record.kept; ++i)
        r.fields.emplace_back(record.field(i));
    return r;
}

// The records of `input` handed to the reader in the pieces `cuts` makes
// (the offsets where a new piece begins), and the separator it used.
std::vector<Read> read_in_pieces(const std::string &input, char separator, size_t keep,
                                 const std::vector<size_t> &cuts, char *used = nullptr)
{
    // One reader and one record serve all the pieces, so that a record begun in one piece can end
    // in a later one.
    CsvReader reader;
    reader.separator = separator;
    reader.keep = keep;
    std::vector<Read> records;
    CsvRecord record;
    size_t from = 0;
    // Runs once more than there are cuts, the last piece reaching the input's end. Cuts must
    // ascend and stay within the input: {1} splits "a,b" into "a" and ",b". A cut at 0 or at the
    // end makes an empty piece.
    for (size_t i = 0; i <= cuts.size(); ++i) {
        const size_t to = i < cuts.size() ? cuts[i] : input.size();
        // Each piece in a copy of its own, so that nothing is read past it.
        const std::string piece = input.substr(from, to - from);
        const char *p = piece.data(), *end = p + piece.size();
        while (zarv::csv_next(reader, p, end, record))
            records.push_back(taken(record));
        // csv_next moves p on, and may return false only once the piece is used up.
        EXPECT_EQ(p, end);
        from = to;
    }
    // Gives what no line end has finished, such as "c,d" at the end of "a,b\nc,d".
    while (zarv::csv_last(reader, record))
        records.push_back(taken(record));
    EXPECT_FALSE(zarv::csv_last(reader, record));
    // Read only after the input is done, since a separator of 0 is replaced by the one found.
    if (used != nullptr)
        *used = reader.separator;
    return records;
}

struct Case {
    const char *name;
    std::string input;
    char separator;  // 0: found from the first record
    std::vector<Read> records;
    // Checked also where the separator is given, so such a case must name it here again. Input
    // that shows none, even empty input, is expected to give a comma.
    char found = ',';
    // The default sets no limit in practice. A case that sets it must write found first, as
    // members are filled in order.
    size_t keep = SIZE_MAX;
};

// Inputs are built from C strings, so a NUL byte would cut one short. A mark followed by "b" is
// split into two literals, because the b would otherwise be taken as a hex digit of the escape.
const Case cases[] = {
    {"plain rows", "a,b\nc,d\n", 0, {{{"a", "b"}, 2, 1, false}, {{"c", "d"}, 2, 2, false}}},
    {"no final line end", "a,b\nc,d", 0, {{{"a", "b"}, 2, 1, false}, {{"c", "d"}, 2, 2, false}}},
    {"CR LF", "a,b\r\nc,d\r\n", 0, {{{"a", "b"}, 2, 1, false}, {{"c", "d"}, 2, 2, false}}},
    {"a CR at the input's end", "a,b\r", 0, {{{"a", "b"}, 2, 1, false}}},
    // Old Macs end lines with CR alone, as Python's reader and LibreOffice
    // read them; inside quotes a CR is kept, and counts a line.
    {"lone CRs end lines", "a,b\rc,d\r", 0, {{{"a", "b"}, 2, 1, false}, {{"c", "d"}, 2, 2, false}}},
    {"line ends of every kind mixed", "a\rb\r\nc\nd\r\re", 0,
     {{{"a"}, 1, 1, false},
      {{"b"}, 1, 2, false},
      {{"c"}, 1, 3, false},
      {{"d"}, 1, 4, false},
      {{""}, 1, 5, false, true},
      {{"e"}, 1, 6, false}}},
    {"a lone CR after a closing quote and inside quotes", "\"a\rb\"\r\"c\r\nd\"\re\n", 0,
     {{{"a\rb"}, 1, 1, false}, {{"c\r\nd"}, 1, 3, false}, {{"e"}, 1, 5, false}}},
    {"a CR that ends a field of the header", "a;b\r1;2", 0,
     {{{"a", "b"}, 2, 1, false}, {{"1", "2"}, 2, 2, false}}, ';'},
    {"a quoted comma", "x,\"Smith, John\",y\n", 0, {{{"x", "Smith, John", "y"}, 3, 1, false}}},
    {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", 0, {{{"say \"hi\"", "\""}, 2, 1, false}}},
    {"line breaks inside quotes", "\"a\nb\",\"c\r\nd\"\ne,f\n", 0,
     {{{"a\nb", "c\r\nd"}, 2, 1, false}, {{"e", "f"}, 2, 4, false}}},
    {"a CR LF after a closing quote", "\"a\"\r\n\"b\r\"\r\n", 0,
     {{{"a"}, 1, 1, false}, {{"b\r"}, 1, 2, false}}},
    {"a byte-order mark", "\xEF\xBB\xBFName,Grid\n", 0, {{{"Name", "Grid"}, 2, 1, false}}},
    {"a mark only at the start", "a\n\xEF\xBB\xBF" "b\n", 0,
     {{{"a"}, 1, 1, false}, {{"\xEF\xBB\xBF" "b"}, 1, 2, false}}},
    {"the start of a mark that is none", "\xEF\xBBx,y\n", 0, {{{"\xEF\xBBx", "y"}, 2, 1, false}}},
    {"a mark alone", "\xEF\xBB\xBF", 0, {}},
    {"empty input", "", 0, {}},
    {"empty fields", ",,\n,\n\n", 0,
     {{{"", "", ""}, 3, 1, false}, {{"", ""}, 2, 2, false}, {{""}, 1, 3, false, true}}},
    // R's write.csv quotes every field: "" is a field, though empty.
    {"a row of one quoted empty field is no blank line", "a\n\"\"\n\r\n\"\"", 0,
     {{{"a"}, 1, 1, false},
      {{""}, 1, 2, false},
      {{""}, 1, 3, false, true},
      {{""}, 1, 4, false}}},
    // The separator is the header's, the first line that is not blank.
    {"blank lines before a header of semicolons", "\n\r\n\rCall;Loc\nG4XYZ;IO91WM\n", 0,
     {{{""}, 1, 1, false, true},
      {{""}, 1, 2, false, true},
      {{""}, 1, 3, false, true},
      {{"Call", "Loc"}, 2, 4, false},
      {{"G4XYZ", "IO91WM"}, 2, 5, false}},
     ';'},
    {"a blank line before a header of tabs", "\na\tb\tc,d\n", 0,
     {{{""}, 1, 1, false, true}, {{"a", "b", "c,d"}, 3, 2, false}}, '\t'},
    {"a line of blanks is no blank line", " \na;b\n", 0,
     {{{" "}, 1, 1, false}, {{"a;b"}, 1, 2, false}}},
    {"a trailing separator", "a,b,\n", 0, {{{"a", "b", ""}, 3, 1, false}}},
    {"a quote inside an unquoted field", "ab\"c,d\n", 0, {{{"ab\"c", "d"}, 2, 1, false}}},
    {"text after a closing quote", "\"ab\"c,d\n", 0, {{{"abc", "d"}, 2, 1, false}}},
    {"a quote never closed", "a,b\n1,\"x\ny\n", 0,
     {{{"a", "b"}, 2, 1, false}, {{"1", "x\ny\n"}, 2, 2, true}}},
    {"a quote closed at the very end", "\"x\"", 0, {{{"x"}, 1, 1, false}}},
    {"semicolons found", "Call;Grid;Name, first\nG4XYZ;IO91WM;\"a;b\"\n", 0,
     {{{"Call", "Grid", "Name, first"}, 3, 1, false}, {{"G4XYZ", "IO91WM", "a;b"}, 3, 2, false}},
     ';'},
    {"tabs found", "a\tb\n1,5\t2\n", 0, {{{"a", "b"}, 2, 1, false}, {{"1,5", "2"}, 2, 2, false}},
     '\t'},
    {"separators in quotes do not count", "\"a;b;c\",d\n", 0, {{{"a;b;c", "d"}, 2, 1, false}}},
    {"a tie goes to the comma", "a,b;c\n", 0, {{{"a", "b;c"}, 2, 1, false}}},
    {"one column", "Grid\nJO40\n", 0, {{{"Grid"}, 1, 1, false}, {{"JO40"}, 1, 2, false}}},
    {"a first record over lines", "\"a\nb\";c\nd;e\n", 0,
     {{{"a\nb", "c"}, 2, 1, false}, {{"d", "e"}, 2, 3, false}}, ';'},
    {"a separator given", "a,b;c\n", ';', {{{"a,b", "c"}, 2, 1, false}}, ';'},
    {"a mark and a separator given", "\xEF\xBB\xBF" "a;b\n", ';', {{{"a", "b"}, 2, 1, false}},
     ';'},
    {"fields past those kept are counted", "a,b,c,d\n1,2\n", 0,
     {{{"a", "b"}, 4, 1, false}, {{"1", "2"}, 2, 2, false}}, ',', 2},
};

TEST(CsvReader, EachCaseReadWholeByteByByteAndCutAnywhere)
{
    for (const Case &c : cases) {
        // All cases share one test and failures do not stop it, so each message needs the case's
        // name.
        SCOPED_TRACE(c.name);
        char used = 0;
        EXPECT_EQ(read_in_pieces(c.input, c.separator, c.keep, {}, &used), c.records);
        EXPECT_EQ(used, c.found);
        std::vector<size_t> bytes;
        // Cuts at 1 up to size - 1 leave one byte in each piece; an empty input gets no cuts and
        // is one empty piece.
        for (size_t i = 1; i < c.input.size(); ++i)
            bytes.push_back(i);
        EXPECT_EQ(read_in_pieces(c.input, c.separator, c.keep, bytes), c.records);
        // Here {i} is a list of one cut, not a size. Cutting "a,b\r\nc,d" at 4 parts the CR from
        // its LF, which must still end one line, not two.
        for (size_t i = 0; i <= c.input.size(); ++i)
            EXPECT_EQ(read_in_pieces(c.input, c.separator, c.keep, {i}), c.records) << "cut at " << i;
    }
}

TEST(CsvReader, FieldsAreWrittenBackAsTheyWereRead)
{
    const std::string fields[] = {"", "plain", "a,b", "say \"hi\"", "a\nb", "a\r\nb", "\"", "é"};
    std::string line;
    for (const std::string &f : fields) {
        zarv::put_csv_field(line, f);
        line += ',';
    }
    // The last comma becomes the line end; left in place, it would add an empty ninth field.
    line.back() = '\n';
    const std::vector<Read> back = read_in_pieces(line, ',', SIZE_MAX, {});
    // Stops the test here if the count is wrong, as back[0] would be out of range with no records.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].fields, std::vector<std::string>(std::begin(fields), std::end(fields)));
    std::string plain;
    zarv::put_csv_field(plain, "IO91WM");
    EXPECT_EQ(plain, "IO91WM");  // quoted only where it must be
}

}  // namespace
