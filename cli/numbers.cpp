#include "cli/numbers.hpp"

#include <charconv>

namespace zarv {

void put_number(std::string &out, double value)
{
    // Room for the longest fixed form of any double, a denormal's.
    char text[400];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    out.append(text, r.ptr);
}

}  // namespace zarv
