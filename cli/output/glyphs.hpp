// The program's own glyphs: every byte above 0x7F that it writes, in code
// page 437, with its UTF-8 form. Texts are kept in code page 437; the output
// layer converts them, and `cp437` lets the source spell a frame in
// readable UTF-8 that is turned into those bytes at compile time.
#ifndef ZARV_CLI_OUTPUT_GLYPHS_HPP
#define ZARV_CLI_OUTPUT_GLYPHS_HPP

#include <cstddef>
#include <stdexcept>

#include "text/utf8.hpp"

namespace zarv {

struct Glyph {
    unsigned char cp437;
    char32_t code_point;
    const char *utf8;
};

inline constexpr Glyph glyphs[] = {
    {0xC9, U'\u2554', "\u2554"},  // ╔ top left corner
    {0xBB, U'\u2557', "\u2557"},  // ╗ top right corner
    {0xC8, U'\u255A', "\u255A"},  // ╚ bottom left corner
    {0xBC, U'\u255D', "\u255D"},  // ╝ bottom right corner
    {0xCD, U'\u2550', "\u2550"},  // ═ horizontal rule
    {0xBA, U'\u2551', "\u2551"},  // ║ vertical rule
    {0xCB, U'\u2566', "\u2566"},  // ╦ tee down
    {0xCA, U'\u2569', "\u2569"},  // ╩ tee up
    {0xCC, U'\u2560', "\u2560"},  // ╠ tee right
    {0xB9, U'\u2563', "\u2563"},  // ╣ tee left
    {0xF8, U'\u00B0', "\u00B0"},  // ° degree sign
};

// A text of at most N - 1 bytes, NUL-terminated.
template <std::size_t N>
struct Cp437Text {
    char text[N] = {};
    constexpr const char *c_str() const { return text; }
};

// The code page 437 form of a UTF-8 literal made of ASCII and the glyphs
// above. Used to initialise a constexpr value, a character without a glyph
// or a broken sequence fails the build.
template <std::size_t N>
constexpr Cp437Text<N> cp437(const char (&utf8)[N])
{
    Cp437Text<N> out;
    std::size_t w = 0;
    for (std::size_t r = 0; r + 1 < N;) {
        const char *p = utf8 + r;
        const std::size_t length = utf8_sequence(p, N - 1 - r);
        const char32_t cp = length != 0 ? utf8_code_point(p, length) : 0;
        char byte = cp > 0 && cp < 0x80 ? static_cast<char>(cp) : '\0';
        for (const Glyph &g : glyphs)
            if (g.code_point == cp)
                byte = static_cast<char>(g.cp437);
        if (byte == '\0')
            throw std::logic_error("not a glyph of code page 437");
        out.text[w++] = byte;
        r += length;
    }
    return out;
}

}  // namespace zarv

#endif
