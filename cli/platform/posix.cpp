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
    // Straight to the descriptor, so that a block goes out in one write,
    // not cut into stdio's pieces.
    const char *p = out.data();
    size_t rest = out.size();
    while (rest > 0) {
        const ssize_t n = write(STDOUT_FILENO, p, rest);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *static_cast<Failure *>(context) = {"write", std::strerror(n < 0 ? errno : EIO)};
            out.clear();
            return false;
        }
        p += n;
        rest -= static_cast<size_t>(n);
    }
    out.clear();
    return true;
}

// Bytes are written as they are here.
void output_exact(void *) {}

bool close_output(Failure &failure)
{
    if (close(STDOUT_FILENO) == 0)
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
