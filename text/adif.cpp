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

// The end of the name bytes from `p`: `end`, or the first byte that is none.
const char *name_end(const char *p, const char *end)
{
    while (p < end && name_byte(*p))
        ++p;
    return p;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Where a length read as bytes ends, gives `bytes_end` or, where that
// would cut a UTF-8 sequence and a count of characters would take in no
// '<', the end of `length` characters from `data`; null when the text
// ends before this can be told. A count cut short by the text's end is
// kept in `counted` characters of the first `counted_bytes`, to go on
// from once there is more.
const char *data_end(const char *data, size_t length, const char *end, bool at_end,
                     bool &by_characters, size_t &counted, size_t &counted_bytes)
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
    const char *c = data + counted_bytes;
    for (size_t count = counted; count < length; ++count) {
        counted = count;
        counted_bytes = static_cast<size_t>(c - data);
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

// A byte of a tag between its '<' and its '>': a name's, or ':'.
bool tag_byte(char c)
{
    return name_byte(c) || c == ':';
}

// Whether [name, close) is what a tag holds between its '<' and its '>':
// EOR or EOH, in any case, or a name, ':' and a length, then perhaps ':'
// and a type.
bool tag_inside(const char *name, const char *close)
{
    const char *colon = name;
    while (colon < close && *colon != ':')
        ++colon;
    if (colon == name)
        return false;
    if (colon == close) {
        const std::string_view word(name, static_cast<size_t>(close - name));
        return adif_name_is(word, "EOR") || adif_name_is(word, "EOH");
    }
    const char *digit = colon + 1;
    while (digit < close && is_digit(*digit))
        ++digit;
    return digit > colon + 1 && (digit == close || *digit == ':');
}

// What a search of a field's data for a tag found.
enum class TagIn { none, found, more };

// Searches the data [from, stop) for a '<' that opens a tag the data's
// end cuts: one whose '>' is at `stop` or past it. A tag the data holds
// whole is the data's, as its length says. Gives `found` with `from` at
// the tag's '<'; or `more` where the text ends before it can be told,
// with `from` at the '<' looked at and `read` past its bytes read so
// far. `read`, where not null, goes on with the '<' at `from`.
TagIn tag_in_data(const char *&from, const char *stop, const char *end, bool at_end,
                  const char *&read)
{
    for (const char *lt = from, *q = read;; lt = from + 1, q = nullptr) {
        if (q == nullptr) {
            lt = static_cast<const char *>(std::memchr(lt, '<', static_cast<size_t>(stop - lt)));
            if (lt == nullptr)
                return TagIn::none;
            q = lt + 1;
        }
        from = lt;
        while (q < end && tag_byte(*q))
            ++q;
        if (q == end && !at_end) {
            read = q;
            return TagIn::more;
        }
        if (q < end && *q == '>' && q >= stop && tag_inside(lt + 1, q))
            return TagIn::found;
    }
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

bool is_adif_number(std::string_view text)
{
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0, digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (is_digit(text[i]))
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits > 0;
}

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
                     AdifPiece &piece, AdifResume *resume)
{
    piece = AdifPiece{};
    // Where the look goes on from: the text's start, or the tag there and
    // the stage of it that was cut short.
    AdifResume::Stage stage = resume != nullptr ? resume->stage : AdifResume::search;
    const char *lt, *q, *close, *digit;
    size_t length;
    const auto stop = [&piece, resume](AdifPiece::Kind kind, const char *tag) {
        piece.kind = kind;
        piece.tag = tag;
        if (resume != nullptr)
            resume->stage = AdifResume::search;
    };
    // More is needed for the piece at `lt`, whose stage `cut` was read up
    // to `read`. What is kept is passed by value, so that the stages' own
    // pointers stay where the compiler puts them.
    const auto more = [&piece, resume](AdifResume::Stage cut, const char *tag, const char *read,
                                       const char *colon, const char *digits,
                                       const char *close_at, size_t count_of,
                                       size_t counted_of, size_t counted_bytes_of,
                                       const char *name_read_at) {
        piece.kind = AdifPiece::more;
        piece.tag = tag;
        if (resume != nullptr) {
            const auto from_tag = [tag](const char *at) { return static_cast<size_t>(at - tag); };
            *resume = {cut,       from_tag(read), from_tag(colon), from_tag(digits),
                       from_tag(close_at), count_of, counted_of, counted_bytes_of,
                       from_tag(name_read_at)};
        }
    };
    const auto fail = [&piece, resume](AdifPiece::Fault fault, const char *tag) {
        piece.kind = AdifPiece::unreadable;
        piece.fault = fault;
        piece.tag = tag;
        if (resume != nullptr)
            resume->stage = AdifResume::search;
    };
    for (const char *p = text;; stage = AdifResume::search) {
        lt = p;
        if (stage == AdifResume::search) {
            lt = static_cast<const char *>(std::memchr(p, '<', static_cast<size_t>(end - p)));
            if (lt == nullptr)
                return stop(at_end ? AdifPiece::none : AdifPiece::more, end);
            q = lt + 1;
        } else {
            q = lt + (stage == AdifResume::name ? resume->read : resume->colon);
        }

        if (stage <= AdifResume::name) {
            q = name_end(q, end);
            if (q == end && !at_end)
                return more(AdifResume::name, lt, q, q, q, q, 0, 0, 0, lt);
            if (q == end && q != lt + 1 && !lenient)
                return fail(AdifPiece::unclosed, lt);
            // Not a tag: text, and the search goes on past the '<'.
            if (q == end || q == lt + 1 || (*q != ':' && *q != '>')) {
                p = lt + 1;
                continue;
            }
            if (*q == '>') {
                const std::string_view name(lt + 1, static_cast<size_t>(q - lt - 1));
                const bool eoh = adif_name_is(name, "EOH");
                if (eoh || adif_name_is(name, "EOR")) {
                    piece.end = q + 1;
                    return stop(eoh ? AdifPiece::end_of_header : AdifPiece::end_of_record, lt);
                }
                p = q + 1;
                continue;
            }
            close = q + 1;
        } else {
            close = lt + (stage == AdifResume::specifier ? resume->read : resume->close);
        }

        if (stage <= AdifResume::specifier) {
            // A data specifier: the length, and a type, up to the '>'.
            while (close < end && *close != '>' && *close != '<')
                ++close;
            if (close == end && !at_end)
                return more(AdifResume::specifier, lt, close, q, close, close, 0, 0, 0, lt);
            if (close == end || *close == '<') {
                if (!lenient)
                    return fail(AdifPiece::unclosed, lt);
                p = lt + 1;
                continue;
            }
            bool huge = false;  // more than any text holds
            length = 0;
            for (digit = q + 1; digit < close && is_digit(*digit); ++digit) {
                huge = huge || length > SIZE_MAX / 20;
                length = huge ? 0 : length * 10 + static_cast<size_t>(*digit - '0');
            }
            if (digit == q + 1 || (digit < close && *digit != ':')) {
                if (!lenient)
                    return fail(AdifPiece::bad_length, lt);
                p = lt + 1;
                continue;
            }
            if (huge)
                length = SIZE_MAX;
        } else {
            digit = lt + resume->digits;
            length = resume->length;
        }

        const char *data = close + 1;
        if (length > static_cast<size_t>(end - data)) {
            if (at_end)
                return fail(AdifPiece::past_end, lt);
            return more(AdifResume::data, lt, data, q, digit, close, length, 0, 0, lt);
        }
        // A tag that the data takes in ends it; where it holds none, the
        // length may count characters.
        const char *data_stop = nullptr;
        if (stage != AdifResume::characters) {
            const bool going_on = stage == AdifResume::data;
            const char *from = going_on ? lt + resume->read : data;
            const char *name_read =
                going_on && resume->name_read > 0 ? lt + resume->name_read : nullptr;
            switch (tag_in_data(from, data + length, end, at_end, name_read)) {
            case TagIn::more:
                return more(AdifResume::data, lt, from, q, digit, close, length, 0, 0,
                            name_read);
            case TagIn::found:
                data_stop = from;
                piece.cut_at_tag = true;
                break;
            case TagIn::none:
                break;
            }
        }
        if (data_stop == nullptr) {
            const bool counting = stage == AdifResume::characters;
            size_t counted = counting ? resume->counted : 0;
            size_t counted_bytes = counting ? resume->counted_bytes : 0;
            data_stop =
                data_end(data, length, end, at_end, piece.by_characters, counted, counted_bytes);
            if (data_stop == nullptr)
                return more(AdifResume::characters, lt, data + counted_bytes, q, digit, close,
                            length, counted, counted_bytes, lt);
        }
        const std::string_view name(lt + 1, static_cast<size_t>(q - lt - 1));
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

bool holds_adif_tag(std::string_view data)
{
    const char *end = data.data() + data.size();
    for (const char *lt = data.data();; ++lt) {
        lt = static_cast<const char *>(std::memchr(lt, '<', static_cast<size_t>(end - lt)));
        if (lt == nullptr)
            return false;
        const char *q = lt + 1;
        while (q < end && tag_byte(*q))
            ++q;
        if (q < end && *q == '>' && tag_inside(lt + 1, q))
            return true;
    }
}

bool read_adif_location(std::string_view text, bool latitude, AdifLocation &location)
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
    location.thousandths = total;
    location.south_west = south_west && total > 0;  // never -0
    return true;
}

bool read_adif_location(std::string_view text, bool latitude, double &degrees)
{
    AdifLocation location;
    if (!read_adif_location(text, latitude, location))
        return false;
    const double value = location.thousandths / 60000.0;  // one rounding: the nearest double
    degrees = location.south_west ? -value : value;
    return true;
}

}  // namespace zarv
