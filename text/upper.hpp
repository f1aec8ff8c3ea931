// Upper-casing as locators want it: a..z, and no other byte whatever a
// locale makes of it.
#ifndef ZARV_TEXT_UPPER_HPP
#define ZARV_TEXT_UPPER_HPP

#include <cstdint>
#include <string>
#include <string_view>

namespace zarv {

// `c` upper-cased when it is one of a..z; every other byte stays.
constexpr char upper_letter(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The eight bytes of a word, each as upper_letter makes it, all at once.
constexpr uint64_t upper_letters(uint64_t bytes)
{
    constexpr uint64_t ones = 0x0101010101010101, highs = ones * 0x80;
    // A byte's top bit is set in `above_a` when it is at least 'a' (the
    // byte's own top bit aside), in `above_z` when it is above 'z'; no sum
    // carries into the next byte.
    const uint64_t low7 = bytes & ~highs;
    const uint64_t above_a = low7 + ones * (0x80 - 'a');
    const uint64_t above_z = low7 + ones * (0x80 - 'z' - 1);
    const uint64_t lower = above_a & ~above_z & ~bytes & highs;
    return bytes - (lower >> 2);  // 0x80 >> 2 is 0x20, the bit of lower case
}

// Whether `a` and `b` are the same word but for the case of A..Z and
// a..z, as the names an option takes are read.
constexpr bool same_letters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper_letter(a[i]) != upper_letter(b[i]))
            return false;
    return true;
}

// A copy of `word` with a..z, and no other byte, upper-cased.
inline std::string upper_case(std::string_view word)
{
    std::string text(word);
    for (char &c : text)
        c = upper_letter(c);
    return text;
}

}  // namespace zarv

#endif
