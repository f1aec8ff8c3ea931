// zarv: positions, distances and bearings of Maidenhead locators.
//
// This file only gathers what the process gives and writes the result; the
// command itself is run_command.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "cli/command.hpp"

namespace {

// The first failure of a read or a write, for the message.
struct Failure {
    const char *what = nullptr;
    int cause = 0;
};

long read_input(void *context, char *buffer, unsigned long size)
{
    while (true) {
        const ssize_t n = read(STDIN_FILENO, buffer, size);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EINTR) {
            *static_cast<Failure *>(context) = {"read", errno};
            return -1;
        }
    }
}

// Any failure to deliver all of the output (a full disk, a closed
// descriptor) must not look like success.
bool write_output(void *context, std::string &out)
{
    errno = 0;
    const bool written =
        std::fwrite(out.data(), 1, out.size(), stdout) == out.size() &&
        std::fflush(stdout) == 0;
    out.clear();
    if (!written)
        *static_cast<Failure *>(context) = {"write", errno != 0 ? errno : EIO};
    return written;
}

}  // namespace

int main(int argc, char *argv[])
{
    const zarv::Charset charset = zarv::output_charset(
        std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));

    Failure failure;
    zarv::Streams streams;
    streams.read = read_input;
    streams.flush = write_output;
    streams.context = &failure;
    streams.out.reserve(1024);  // every output but a long echoed word fits
    int status = zarv::run_command(argc, argv, std::getenv("OWNZARV"), charset,
                                   std::time(nullptr), streams);
    if (!streams.err.empty())
        std::fwrite(streams.err.data(), 1, streams.err.size(), stderr);

    // The output of one answer is written in one piece at the end.
    if (failure.what == nullptr && !write_output(&failure, streams.out))
        status = zarv::exit_write_error;
    if (failure.what == nullptr && std::fclose(stdout) != 0) {
        failure = {"write", errno};
        status = zarv::exit_write_error;
    }
    if (failure.what != nullptr) {
        std::fprintf(stderr, "zarv: %s error: %s\n", failure.what,
                     std::strerror(failure.cause));
        return zarv::exit_write_error;
    }
    return status;
}
