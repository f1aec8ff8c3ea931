// Reading UTF-8 strictly: no overlong forms, no surrogates, nothing past
// U+10FFFF. Usable at compile time too.
#ifndef ZARV_TEXT_UTF8_HPP
#define ZARV_TEXT_UTF8_HPP

#include <cstddef>

namespace zarv {

constexpr unsigned char byte_at(const char *s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

// How many bytes at the start of `s` (of `n` bytes, at least one) begin a
// well-formed UTF-8 sequence, and in `length` how long that sequence is
// (0 for a byte that begins none).
constexpr std::size_t utf8_prefix(const char *s, std::size_t n, std::size_t &length)
{
    const unsigned char c = byte_at(s, 0);
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    length = 0;
    if (c < 0x80) {
        length = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;  // no overlong forms
        if (c == 0xED)
            high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        if (c == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    std::size_t k = 1;
    if (k < length && k < n && byte_at(s, 1) >= low && byte_at(s, 1) <= high)
        ++k;
    while (k > 1 && k < length && k < n && byte_at(s, k) >= 0x80 && byte_at(s, k) <= 0xBF)
        ++k;
    return k;
}

// Length of the well-formed UTF-8 sequence at the start of `s` (of `n`
// bytes, at least one), or 0 when it does not start with one.
constexpr std::size_t utf8_sequence(const char *s, std::size_t n)
{
    std::size_t length = 0;
    const std::size_t k = utf8_prefix(s, n, length);
    return length != 0 && k == length ? length : 0;
}

// Where utf8_sequence gives 0: the length of the maximal subpart of an
// ill-formed sequence at the start of `s`, the bytes that Unicode replaces
// by one U+FFFD: a lead byte and the continuation bytes that still fit
// it, or a single byte that begins nothing.
constexpr std::size_t utf8_ill_formed(const char *s, std::size_t n)
{
    std::size_t length = 0;
    const std::size_t k = utf8_prefix(s, n, length);
    return k == 0 ? 1 : k;
}

// The code point of a well-formed sequence of `length` bytes.
constexpr char32_t utf8_code_point(const char *s, std::size_t length)
{
    if (length == 1)
        return byte_at(s, 0);
    char32_t cp = byte_at(s, 0) & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        cp = cp << 6 | (byte_at(s, k) & 0x3F);
    return cp;
}

}  // namespace zarv

#endif
