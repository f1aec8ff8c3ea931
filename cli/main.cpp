// zarv: positions, distances and bearings of Maidenhead locators.
//
// This file only gathers what the process gives and writes the result; the
// command itself is run_command.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "cli/command.hpp"

int main(int argc, char *argv[])
{
    const zarv::Charset charset = zarv::output_charset(
        std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));

    std::string out, err;
    out.reserve(1024);  // every output but a long echoed word fits
    const int status = zarv::run_command(argc, argv, std::getenv("OWNZARV"),
                                         charset, std::time(nullptr), out, err);
    if (!err.empty())
        std::fwrite(err.data(), 1, err.size(), stderr);

    // The output is written in one piece; any failure to deliver all of it
    // (a full disk, a closed descriptor) must not look like success.
    errno = 0;
    const bool written =
        std::fwrite(out.data(), 1, out.size(), stdout) == out.size() &&
        std::fflush(stdout) == 0;
    const int cause = errno != 0 ? errno : EIO;
    if (!written || std::fclose(stdout) != 0) {
        std::fprintf(stderr, "zarv: write error: %s\n",
                     std::strerror(written ? errno : cause));
        return zarv::exit_write_error;
    }
    return status;
}
