#include "cli/output.hpp"

#include "cli/glyphs.hpp"
#include "cli/utf8.hpp"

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

// The characters of code page 437 from 0x80 on, as code points.
constexpr char32_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Appends the UTF-8 text `word` as code page 437: ASCII as it is, every
// other character as its byte there or "?", and so each maximal subpart
// of an ill-formed sequence.
void put_cp437_of_utf8(std::string &out, const char *word)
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
        for (int i = 0; i < 128 && cp >= 0x80; ++i)
            if (cp437_high[i] == cp)
                byte = static_cast<char>(0x80 + i);
        out += byte;
    }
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
        put_cp437_of_utf8(out, word);
    else
        out += word;
    put_text(out, charset, slot + 2);
}

}  // namespace zarv
