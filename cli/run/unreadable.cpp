#include "cli/run/unreadable.hpp"

namespace zarv {

namespace {

constexpr unsigned char utf8_mark[] = {0xEF, 0xBB, 0xBF};

// The words ADX begins with, in upper case; a word is matched in any.
constexpr const char *adx_words[] = {"<?XML", "<ADX>"};
constexpr size_t adx_word_size = 5;

bool blank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// What the bytes so far tell: it is, it is not, or more are needed.
enum class Verdict { is, is_not, more };

// Whether four bytes, the least first, are a code point of UTF-32.
bool utf32le_unit(const unsigned char *unit)
{
    return unit[3] == 0 && unit[2] <= 0x10;
}

// Of UTF-16 and UTF-32, which `what` is set to where it is.
Verdict wide_verdict(const FirstBytes &first, bool at_end, Unreadable &what)
{
    const unsigned char *b = first.lead;
    const size_t seen = first.seen < wide_window ? first.seen : wide_window;
    // Fewer than `n` bytes are seen, and more may come.
    const auto short_of = [&](size_t n) { return seen < n && !at_end; };
    if (short_of(2))
        return Verdict::more;
    if (seen < 2)
        return Verdict::is_not;
    if (b[0] == 0xFE && b[1] == 0xFF) {
        what = Unreadable::utf16;
        return Verdict::is;
    }
    if (b[0] == 0xFF && b[1] == 0xFE) {
        // FF FE 00 00 is UTF-32's mark, as iconv and file take it, but
        // for UTF-16 whose first character is NUL: that, where the four
        // bytes after it are none of UTF-32's units, or fewer than one.
        what = Unreadable::utf16;
        for (size_t i = 2; i < 4; ++i) {
            if (short_of(i + 1))
                return Verdict::more;
            if (i >= seen || b[i] != 0)
                return Verdict::is;
        }
        if (short_of(8))
            return Verdict::more;
        if (seen == 4 || (seen == 8 && utf32le_unit(b + 4)))
            what = Unreadable::utf32;
        return Verdict::is;
    }
    constexpr unsigned char utf32be_mark[] = {0x00, 0x00, 0xFE, 0xFF};
    size_t same = 0;
    while (same < seen && same < sizeof utf32be_mark && b[same] == utf32be_mark[same])
        ++same;
    if (same == sizeof utf32be_mark) {
        what = Unreadable::utf32;
        return Verdict::is;
    }
    if (same == seen && short_of(sizeof utf32be_mark))
        return Verdict::more;
    // Text of a byte each has no NUL; UTF-16 of ASCII one every other
    // byte, UTF-32 three of every four.
    bool text[4] = {};  // a byte other than NUL at an offset of each remainder by 4
    for (size_t i = 0; i < seen; ++i)
        text[i % 4] = text[i % 4] || b[i] != 0;
    const bool even = text[0] || text[2], odd = text[1] || text[3];
    if (even && odd)
        return Verdict::is_not;
    if (short_of(wide_window))
        return Verdict::more;
    if (!even && !odd)
        return Verdict::is_not;  // NULs alone
    // UTF-32 where a whole unit is seen.
    if (even)
        what = seen >= 4 && !text[2] ? Unreadable::utf32le : Unreadable::utf16le;
    else
        what = seen >= 4 && !text[1] ? Unreadable::utf32be : Unreadable::utf16be;
    return Verdict::is;
}

// Of ADX.
Verdict adx_verdict(const FirstBytes &first, bool at_end)
{
    bool may = false;
    for (const char *word : adx_words) {
        size_t same = 0;
        while (same < first.word_size && upper(first.word[same]) == word[same])
            ++same;
        if (same == first.word_size && same == adx_word_size)
            return Verdict::is;
        may = may || same == first.word_size;
    }
    if (!may || first.blanks > most_leading_blanks || at_end)
        return Verdict::is_not;
    return Verdict::more;
}

// Decides where the bytes so far are enough; UTF-16 and UTF-32 go first,
// as their bytes are not even text.
void decide(FirstBytes &first, bool at_end)
{
    Unreadable what = Unreadable::none;
    const Verdict wide = wide_verdict(first, at_end, what);
    if (wide == Verdict::more)
        return;
    if (wide == Verdict::is) {
        first.what = what;
        first.decided = true;
        return;
    }
    const Verdict adx = adx_verdict(first, at_end);
    if (adx == Verdict::more)
        return;
    first.what = adx == Verdict::is ? Unreadable::adx : Unreadable::none;
    first.decided = true;
}

// A byte of the first word.
void add_to_word(FirstBytes &first, unsigned char c)
{
    if (first.word_size < adx_word_size)
        first.word[first.word_size++] = static_cast<char>(c);
}

}  // namespace

bool look_at(FirstBytes &first, const char *bytes, size_t size, bool at_end)
{
    for (size_t i = 0; i < size && !first.decided; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const size_t at = first.seen++;
        if (at < wide_window)
            first.lead[at] = c;
        if (at == first.mark && at < sizeof utf8_mark && c == utf8_mark[at]) {
            ++first.mark;
        } else if (first.mark > 0 && first.mark < sizeof utf8_mark && first.word_size == 0) {
            // A mark cut off is no mark: its bytes begin the word.
            for (size_t m = 0; m < first.mark; ++m)
                add_to_word(first, utf8_mark[m]);
            add_to_word(first, c);
        } else if (first.word_size == 0 && blank(c)) {
            ++first.blanks;
        } else {
            add_to_word(first, c);
        }
        decide(first, false);
    }
    if (!first.decided && at_end)
        decide(first, true);
    return first.decided;
}

Unreadable unreadable_input(const char *bytes, size_t size, bool at_end, bool &decided)
{
    FirstBytes first;
    decided = look_at(first, bytes, size, at_end);
    return first.what;
}

const char *unreadable_message(Unreadable what)
{
    switch (what) {
    case Unreadable::none:
        break;
    case Unreadable::utf16:
        return "UTF-16 text is not read; convert it to UTF-8 first, e.g. iconv -f UTF-16 -t UTF-8";
    case Unreadable::utf16le:
        return "UTF-16 text is not read; convert it to UTF-8 first, e.g. iconv -f UTF-16LE -t UTF-8";
    case Unreadable::utf16be:
        return "UTF-16 text is not read; convert it to UTF-8 first, e.g. iconv -f UTF-16BE -t UTF-8";
    case Unreadable::utf32:
        return "UTF-32 text is not read; convert it to UTF-8 first, e.g. iconv -f UTF-32 -t UTF-8";
    case Unreadable::utf32le:
        return "UTF-32 text is not read; convert it to UTF-8 first, e.g. iconv -f UTF-32LE -t UTF-8";
    case Unreadable::utf32be:
        return "UTF-32 text is not read; convert it to UTF-8 first, e.g. iconv -f UTF-32BE -t UTF-8";
    case Unreadable::adx:
        return "ADX is not read; export the log as ADI";
    }
    return nullptr;
}

}  // namespace zarv
