// Input zarv cannot read, known by its first bytes: UTF-16 text (as
// PowerShell and some Windows loggers save it), UTF-32 text and ADIF's
// XML form, ADX.
// Read as bytes, either would come back unchanged with nothing said.
#ifndef ZARV_CLI_RUN_UNREADABLE_HPP
#define ZARV_CLI_RUN_UNREADABLE_HPP

#include <cstddef>

namespace zarv {

enum class Unreadable {
    none,      // none of those below: the input is read on
    utf16,     // UTF-16 with a byte-order mark, FF FE or FE FF
    utf16le,   // UTF-16 without one: a NUL after every byte
    utf16be,   // ... before every byte
    utf32,     // UTF-32 with a byte-order mark, FF FE 00 00 or 00 00 FE FF
    utf32le,   // UTF-32 without one: three NULs after every byte
    utf32be,   // ... before every byte
    adx,       // <?xml or <ADX> first, after a UTF-8 byte-order mark and blanks
};

// The first bytes of one input as they come, looked at until they tell
// what it is. One value for each input: a fresh one ({}) starts anew.
struct FirstBytes {
    bool decided = false;
    Unreadable what = Unreadable::none;

    // How far the look has come.
    size_t seen = 0;                // bytes looked at
    unsigned char lead[8] = {};     // the first wide_window, for UTF-16
                                    // and UTF-32
    size_t mark = 0;                // bytes of a UTF-8 byte-order mark matched
    size_t blanks = 0;              // blanks after it
    char word[5] = {};              // the first bytes after those, for ADX
    size_t word_size = 0;
};

// UTF-16 and UTF-32 are told by their marks and NULs in this many first
// bytes: a mark of UTF-32 and the unit after it, or two units of UTF-32
// and four of UTF-16 without one.
constexpr size_t wide_window = sizeof FirstBytes::lead;

// The most blanks looked past before the first word: after so many the
// input is taken as no ADX, so that blanks are never held without end.
constexpr size_t most_leading_blanks = 1 << 12;

// Looks at the next `size` bytes of the input, `at_end` where none follow
// them; gives whether `first` has decided. Once it has, it looks at no
// more.
bool look_at(FirstBytes &first, const char *bytes, size_t size, bool at_end);

// What the whole of the first bytes of an input, `size` of them, tell:
// `at_end` where the input is no longer; `decided` says whether they are
// enough to tell.
Unreadable unreadable_input(const char *bytes, size_t size, bool at_end, bool &decided);

// One line for an input that cannot be read, without "zarv: " (an input's
// name may go before it); null for Unreadable::none.
const char *unreadable_message(Unreadable what);

}  // namespace zarv

#endif
