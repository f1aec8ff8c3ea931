// Expected outputs kept as files in tests/expected/, one per character set:
// NAME.cp437 and NAME.utf8.
#ifndef ZARV_TESTS_EXPECTED_HPP
#define ZARV_TESTS_EXPECTED_HPP

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "cli/output/charset.hpp"

// Throws when the file cannot be opened, so that a missing file is not taken for an expectation of
// no output.
inline std::string expected(const std::string &name, zarv::Charset charset)
{
    const std::string path = std::string(ZARV_EXPECTED_DIR) + "/" + name +
                             (charset == zarv::Charset::utf8 ? ".utf8" : ".cp437");
    // Binary mode keeps line ends as stored, since outputs are compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing expected output " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline const char *charset_name(zarv::Charset charset)
{
    // Any charset other than utf8 is named cp437, matching the suffix expected() picks.
    return charset == zarv::Charset::utf8 ? "utf8" : "cp437";
}

#endif
