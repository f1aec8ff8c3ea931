#include "cli/output/charset.hpp"

#include "cli/output/glyphs.hpp"
#include "text/cp437.hpp"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace zarv {

namespace {

// The UTF-8 form of every byte: a glyph's, or the byte itself, kept as
// it is; four bytes each, so that one is copied in one move.
struct Form {
    char bytes[4];
    unsigned char length;
};

constexpr std::array<Form, 256> make_forms()
{
    std::array<Form, 256> forms{};
    for (int c = 0; c < 256; ++c) {
        forms[static_cast<size_t>(c)].bytes[0] = static_cast<char>(c);
        forms[static_cast<size_t>(c)].length = 1;
    }
    for (const Glyph &g : glyphs) {
        Form &f = forms[g.cp437];
        f.length = 0;
        for (const char *p = g.utf8; *p != '\0'; ++p)
            f.bytes[f.length++] = *p;
    }
    return forms;
}

constexpr std::array<Form, 256> forms = make_forms();

// The program's glyphs are characters of the code page they are kept in.
constexpr bool glyphs_are_cp437()
{
    for (const Glyph &g : glyphs)
        if (g.cp437 < 0x80 || cp437_high[g.cp437 - 0x80] != g.code_point)
            return false;
    return true;
}
static_assert(glyphs_are_cp437(), "a glyph is not its code page 437 character");

bool names_utf8(const char *value)
{
    for (const char *p = value; *p != '\0'; ++p)
        if (strncasecmp(p, "UTF-8", 5) == 0 || strncasecmp(p, "utf8", 4) == 0)
            return true;
    return false;
}

}  // namespace

Charset output_charset(const char *lc_all, const char *lc_ctype,
                       const char *lang)
{
    for (const char *value : {lc_all, lc_ctype, lang})
        if (value != nullptr && *value != '\0')
            return names_utf8(value) ? Charset::utf8 : Charset::cp437;
    return Charset::cp437;
}

void put_text(std::string &out, Charset charset, const char *text)
{
    if (charset != Charset::utf8) {
        out += text;
        return;
    }
    // A piece at a time through a buffer, each byte by its form, and
    // appended in one step: a table row holds over a hundred glyphs, and
    // the one-locator box is most of what a run of one locator does.
    char piece[256];
    size_t n = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        const Form &f = forms[static_cast<unsigned char>(*p)];
        std::memcpy(piece + n, f.bytes, sizeof f.bytes);
        n += f.length;
        if (n > sizeof piece - sizeof f.bytes) {
            out.append(piece, n);
            n = 0;
        }
    }
    out.append(piece, n);
}

void put_line(std::string &out, Charset charset, const char *format, ...)
{
    if (std::strchr(format, '%') == nullptr) {
        put_text(out, charset, format);  // nothing to convert
        return;
    }
    // The program's own lines are short; a longer one would be a fault in
    // a format of ours, and vsnprintf cuts it rather than overrun.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    put_text(out, charset, line);
}

void put_echo(std::string &out, Charset charset, const char *format,
              const char *word)
{
    const char *slot = std::strstr(format, "%s");
    if (slot == nullptr) {
        put_text(out, charset, format);
        return;
    }
    put_text(out, charset, std::string(format, slot).c_str());
    if (charset == Charset::cp437_of_utf8)
        append_cp437_of_utf8(out, word);
    else
        out += word;
    put_text(out, charset, slot + 2);
}

}  // namespace zarv
