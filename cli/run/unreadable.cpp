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

// Of UTF-16, which `what` is set to where it is.
Verdict utf16_verdict(const FirstBytes &first, bool at_end, Unreadable &what)
{
    if (first.seen < 2)
        return at_end ? Verdict::is_not : Verdict::more;
    if ((first.lead[0] == 0xFF && first.lead[1] == 0xFE) ||
        (first.lead[0] == 0xFE && first.lead[1] == 0xFF)) {
        what = Unreadable::utf16;
        return Verdict::is;
    }
    // Text of a byte each has no NUL; UTF-16 of ASCII one every other byte.
    if (first.text_even && first.text_odd)
        return Verdict::is_not;
    if (first.seen < utf16_window && !at_end)
        return Verdict::more;
    if (first.text_even != first.text_odd) {
        what = first.text_even ? Unreadable::utf16le : Unreadable::utf16be;
        return Verdict::is;
    }
    return Verdict::is_not;  // NULs alone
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

// Decides where the bytes so far are enough; UTF-16 goes first, as its
// bytes are not even text.
void decide(FirstBytes &first, bool at_end)
{
    Unreadable what = Unreadable::none;
    const Verdict utf16 = utf16_verdict(first, at_end, what);
    if (utf16 == Verdict::more)
        return;
    if (utf16 == Verdict::is) {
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
        if (at < 2)
            first.lead[at] = c;
        if (at < utf16_window && c != 0)
            (at % 2 == 0 ? first.text_even : first.text_odd) = true;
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
    case Unreadable::adx:
        return "ADX is not read; export the log as ADI";
    }
    return nullptr;
}

}  // namespace zarv
