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

// UTF-8 forms indexed by byte - 0x80; a byte without one is kept as it is.
struct Form {
    char bytes[4];
    unsigned char length;
};

constexpr std::array<Form, 128> make_forms()
{
    std::array<Form, 128> forms{};
    for (const Glyph &g : glyphs) {
        Form &f = forms[g.cp437 - 0x80];
        for (const char *p = g.utf8; *p != '\0'; ++p)
            f.bytes[f.length++] = *p;
    }
    return forms;
}

constexpr std::array<Form, 128> forms = make_forms();

// The UTF-8 form of a glyph byte, or null for a byte that is kept.
const Form *form_of(unsigned char c)
{
    return c >= 0x80 && forms[c - 0x80].length != 0 ? &forms[c - 0x80] : nullptr;
}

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
    // Measure, then fill: a table row holds over a hundred glyphs.
    size_t length = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        const Form *f = form_of(static_cast<unsigned char>(*p));
        length += f != nullptr ? f->length : 1;
    }
    const size_t at = out.size();
    out.resize(at + length);
    char *w = &out[at];
    for (const char *p = text; *p != '\0'; ++p) {
        if (const Form *f = form_of(static_cast<unsigned char>(*p))) {
            std::memcpy(w, f->bytes, f->length);
            w += f->length;
        } else {
            *w++ = *p;
        }
    }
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
