// The platform of Unix and its kind: words and environment are bytes,
// written as they are.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/platform/platform.hpp"

namespace zarv {

void gather_process(int argc, char *argv[], Process &process)
{
    process.argv.assign(argv, argv + argc + 1);
    process.ownzarv = std::getenv("OWNZARV");
    process.charset = output_charset(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                     std::getenv("LANG"));
}

long read_input(void *context, char *buffer, unsigned long size)
{
    while (true) {
        const ssize_t n = read(STDIN_FILENO, buffer, size);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EINTR) {
            *static_cast<Failure *>(context) = {"read", std::strerror(errno)};
            return -1;
        }
    }
}

bool input_waits(void *)
{
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) == 0;
}

bool write_output(void *context, std::string &out)
{
    errno = 0;
    const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() &&
                         std::fflush(stdout) == 0;
    out.clear();
    if (!written)
        *static_cast<Failure *>(context) = {"write", std::strerror(errno != 0 ? errno : EIO)};
    return written;
}

bool close_output(Failure &failure)
{
    if (std::fclose(stdout) == 0)
        return true;
    failure = {"write", std::strerror(errno)};
    return false;
}

void write_error(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

bool local_calendar(std::time_t now, std::tm &local)
{
    return localtime_r(&now, &local) != nullptr;
}

}  // namespace zarv
