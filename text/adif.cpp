#include "text/adif.hpp"

#include <cstdint>
#include <cstring>

#include "text/upper.hpp"
#include "text/utf8.hpp"

namespace zarv {

namespace {

// A byte of a field's name: anything but blanks and control bytes and
// , : < > { }, which ADIF keeps out of names.
constexpr struct NameBytes {
    bool is[256];
    constexpr NameBytes() : is()
    {
        for (int c = 0x21; c < 0x100; ++c)
            is[c] = c != 0x7F;
        for (unsigned char c : {',', ':', '<', '>', '{', '}'})
            is[c] = false;
    }
} name_bytes;

bool name_byte(char c)
{
    return name_bytes.is[static_cast<unsigned char>(c)];
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Where a length read as bytes ends, gives `bytes_end` or, where that
// would cut a UTF-8 sequence and a count of characters would take in no
// '<', the end of `length` characters from `data`; null when the text
// ends before this can be told.
const char *data_end(const char *data, size_t length, const char *end, bool at_end,
                     bool &by_characters)
{
    const char *bytes_end = data + length;
    by_characters = false;
    if (length == 0)
        return bytes_end;
    // The sequence that holds the data's last byte: its lead is at most
    // three bytes back.
    const char *lead = bytes_end - 1;
    for (int back = 0; lead > data && back < 3 && (byte_at(lead, 0) & 0xC0) == 0x80; ++back)
        --lead;
    if (byte_at(lead, 0) < 0xC0)
        return bytes_end;
    size_t sequence = 0;
    utf8_prefix(lead, 1, sequence);
    if (sequence == 0 || lead + sequence <= bytes_end)
        return bytes_end;
    if (static_cast<size_t>(end - lead) < sequence && !at_end)
        return nullptr;
    if (utf8_sequence(lead, static_cast<size_t>(end - lead)) != sequence)
        return bytes_end;  // no character is cut, only bytes that are none

    // The same length as characters: a well-formed sequence is one, and
    // so is each byte of anything else.
    const char *c = data;
    for (size_t count = 0; count < length; ++count) {
        if (c == end)
            return at_end ? bytes_end : nullptr;
        size_t n = utf8_sequence(c, static_cast<size_t>(end - c));
        if (n == 0) {
            if (!at_end && end - c < 4)
                return nullptr;  // a sequence that more text may complete
            n = 1;
        }
        c += n;
    }
    if (std::memchr(bytes_end, '<', static_cast<size_t>(c - bytes_end)) != nullptr)
        return bytes_end;
    by_characters = true;
    return c;
}

// Reads `count` digits at `text` into `value`.
bool read_digits(const char *text, int count, int &value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (!is_digit(text[i]))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::string_view adif_words(std::string_view data)
{
    while (!data.empty() && (data.front() == ' ' || data.front() == '\t'))
        data.remove_prefix(1);
    while (!data.empty() && (data.back() == ' ' || data.back() == '\t'))
        data.remove_suffix(1);
    return data;
}

bool adif_name_is(std::string_view name, std::string_view upper)
{
    if (name.size() != upper.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (upper_letter(name[i]) != upper[i])
            return false;
    return true;
}

void next_adif_piece(const char *text, const char *end, bool at_end, bool lenient,
                     AdifPiece &piece)
{
    piece = AdifPiece{};
    const auto stop = [&piece](AdifPiece::Kind kind, const char *tag) {
        piece.kind = kind;
        piece.tag = tag;
    };
    const auto fail = [&piece](AdifPiece::Fault fault, const char *tag) {
        piece.kind = AdifPiece::unreadable;
        piece.fault = fault;
        piece.tag = tag;
    };
    for (const char *p = text;;) {
        const char *lt = static_cast<const char *>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (lt == nullptr)
            return stop(at_end ? AdifPiece::none : AdifPiece::more, end);
        const char *q = lt + 1;
        while (q < end && name_byte(*q))
            ++q;
        if (q == end && !at_end)
            return stop(AdifPiece::more, lt);
        if (q == end && q != lt + 1 && !lenient)
            return fail(AdifPiece::unclosed, lt);
        // Not a tag: text, and the search goes on past the '<'.
        if (q == end || q == lt + 1 || (*q != ':' && *q != '>')) {
            p = lt + 1;
            continue;
        }
        const std::string_view name(lt + 1, static_cast<size_t>(q - lt - 1));
        if (*q == '>') {
            const bool eoh = adif_name_is(name, "EOH");
            if (eoh || adif_name_is(name, "EOR")) {
                piece.end = q + 1;
                return stop(eoh ? AdifPiece::end_of_header : AdifPiece::end_of_record, lt);
            }
            p = q + 1;
            continue;
        }

        // A data specifier: the length, and a type, up to the '>'.
        const char *close = q + 1;
        while (close < end && *close != '>' && *close != '<')
            ++close;
        if (close == end && !at_end)
            return stop(AdifPiece::more, lt);
        if (close == end || *close == '<') {
            if (!lenient)
                return fail(AdifPiece::unclosed, lt);
            p = lt + 1;
            continue;
        }
        const char *digit = q + 1;
        size_t length = 0;
        bool huge = false;  // more than any text holds
        for (; digit < close && is_digit(*digit); ++digit) {
            huge = huge || length > SIZE_MAX / 20;
            length = huge ? 0 : length * 10 + static_cast<size_t>(*digit - '0');
        }
        if (digit == q + 1 || (digit < close && *digit != ':')) {
            if (!lenient)
                return fail(AdifPiece::bad_length, lt);
            p = lt + 1;
            continue;
        }
        const char *data = close + 1;
        if (huge || length > static_cast<size_t>(end - data))
            return at_end ? fail(AdifPiece::past_end, lt) : stop(AdifPiece::more, lt);
        const char *data_stop = data_end(data, length, end, at_end, piece.by_characters);
        if (data_stop == nullptr)
            return stop(AdifPiece::more, lt);
        piece.name = name;
        if (digit < close)
            piece.type = std::string_view(digit + 1, static_cast<size_t>(close - digit - 1));
        piece.data = std::string_view(data, static_cast<size_t>(data_stop - data));
        piece.end = data_stop;
        // <EOR:0> is no field but the end it names, as a writer meant it.
        if (adif_name_is(name, "EOH"))
            return stop(AdifPiece::end_of_header, lt);
        if (adif_name_is(name, "EOR"))
            return stop(AdifPiece::end_of_record, lt);
        return stop(AdifPiece::field, lt);
    }
}

bool read_adif_location(std::string_view text, bool latitude, double &degrees)
{
    if (text.size() != 11 || text[4] != ' ' || text[7] != '.')
        return false;
    const char hemisphere = upper_letter(text[0]);
    const bool south_west = hemisphere == (latitude ? 'S' : 'W');
    if (!south_west && hemisphere != (latitude ? 'N' : 'E'))
        return false;
    int whole = 0, minutes = 0, thousandths = 0;
    if (!read_digits(&text[1], 3, whole) || !read_digits(&text[5], 2, minutes) ||
        !read_digits(&text[8], 3, thousandths))
        return false;
    // In thousandths of a minute, all of it exact in a double's integers.
    const int limit = latitude ? 90 : 180;
    const int total = (whole * 60 + minutes) * 1000 + thousandths;
    if (minutes > 59 || total > limit * 60000)
        return false;
    const double value = total / 60000.0;  // one rounding: the nearest double
    degrees = south_west && total > 0 ? -value : value;  // never -0
    return true;
}

}  // namespace zarv
