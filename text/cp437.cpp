/*
 * Turns UTF-8 text into code page 437, one byte per character, appending to what the string
 * already holds.
 */
#include "text/cp437.hpp"

#include <cstring>

#include "text/utf8.hpp"

namespace zarv {

void append_cp437_of_utf8(std::string &out, const char *word)
{
    const char *p = word;
    for (size_t rest = std::strlen(word); rest > 0;) {
        const size_t length = utf8_sequence(p, rest);
        if (length == 0) {
            // One "?" for each maximal ill-formed subpart, as for U+FFFD.
            const size_t bad = utf8_ill_formed(p, rest);
            out += '?';
            p += bad;
            rest -= bad;
            continue;
        }
        const char32_t cp = utf8_code_point(p, length);
        p += length;
        rest -= length;
        char byte = cp < 0x80 ? static_cast<char>(cp) : '?';
        // ASCII skips this search; otherwise the index of a match gives the byte, so i = 2 becomes
        // 0x82, and without a match the '?' stays.
        for (int i = 0; i < 128 && cp >= 0x80; ++i)
            if (cp437_high[i] == cp)
                byte = static_cast<char>(0x80 + i);
        out += byte;
    }
}

}  // namespace zarv
