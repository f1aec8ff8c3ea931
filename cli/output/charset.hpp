// The one place where the program's own text meets the output character
// set. Texts are built in code page 437, as single bytes (frame glyphs and
// the degree sign), and converted here on their way out; a word of the
// user's is appended byte for byte and never converted.
#ifndef ZARV_CLI_OUTPUT_CHARSET_HPP
#define ZARV_CLI_OUTPUT_CHARSET_HPP

#include <string>

namespace zarv {

enum class Charset {
    cp437,  // glyphs as code page 437 bytes, words byte for byte
    utf8,   // glyphs as UTF-8, words byte for byte
    // Glyphs as code page 437 bytes, and words, held as UTF-8, as the code
    // page 437 bytes of their characters, "?" where it has none: for
    // Windows, whose words are characters.
    cp437_of_utf8,
};

// Picks the character set from the locale variables, each possibly null:
// the first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides,
// and it names UTF-8 when it contains "UTF-8" or "utf8" in any case.
// Everything else, no variable included, gives code page 437.
Charset output_charset(const char *lc_all, const char *lc_ctype,
                       const char *lang);

// Appends `text`, program text in code page 437, converted to `charset`.
void put_text(std::string &out, Charset charset, const char *text);

// Formats one line printf-style and appends it through put_text. Every
// argument must be program text (numbers, angle texts, decoded locators).
void put_line(std::string &out, Charset charset, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Appends `format`, whose one conversion is a plain "%s", with `word` in
// its place: the format is converted, the word is copied unchanged (or,
// for cp437_of_utf8, transcoded).
void put_echo(std::string &out, Charset charset, const char *format,
              const char *word);

}  // namespace zarv

#endif
