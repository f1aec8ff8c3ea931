// Upper-casing as locators want it: a..z, and no other byte whatever a
// locale makes of it.
#ifndef ZARV_TEXT_UPPER_HPP
#define ZARV_TEXT_UPPER_HPP

#include <string>
#include <string_view>

namespace zarv {

// `c` upper-cased when it is one of a..z; every other byte stays.
constexpr char upper_letter(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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
