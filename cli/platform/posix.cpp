// The platform of Unix and its kind: words and environment are bytes,
// written as they are.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/platform/platform.hpp"

namespace zarv {

namespace {

// The input read now: standard input, or the file last opened, by name.
int input_fd = STDIN_FILENO;
std::string input_name;

// The output: standard output, or a file named. A plain file is written
// as `temporary`, beside it, until close_output renames it over `target`.
int output_fd = STDOUT_FILENO;
std::string output_name;  // as given, for messages; empty: standard output
std::string target, temporary;

void close_input()
{
    if (input_fd != STDIN_FILENO && input_fd >= 0)
        close(input_fd);
    input_fd = -1;
}

}  // namespace

void gather_process(int argc, char *argv[], Process &process)
{
    process.argv.assign(argv, argv + argc + 1);
    process.ownzarv = std::getenv("OWNZARV");
    process.charset = output_charset(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                     std::getenv("LANG"));
}

bool open_input(void *, const char *name, std::string &cause)
{
    close_input();
    input_name.clear();
    if (std::strcmp(name, "-") == 0) {
        input_fd = STDIN_FILENO;
        return true;
    }
    int fd;
    do
        fd = open(name, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    struct stat status;
    if (fd >= 0 && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        fd = -1;
        errno = EISDIR;
    }
    if (fd < 0) {
        cause = std::strerror(errno);
        return false;
    }
    input_fd = fd;
    input_name = name;
    return true;
}

long read_input(void *context, char *buffer, unsigned long size)
{
    if (input_fd < 0)
        return 0;
    while (true) {
        const ssize_t n = read(input_fd, buffer, size);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EINTR) {
            *static_cast<Failure *>(context) = {"read", std::strerror(errno), input_name};
            return -1;
        }
    }
}

bool input_waits(void *)
{
    if (input_fd < 0)
        return false;
    pollfd input = {input_fd, POLLIN, 0};
    return poll(&input, 1, 0) == 0;
}

bool open_output(void *, const char *name, Charset &, std::string &cause)
{
    // A link is followed, so that the file it names is replaced and the
    // link stays one.
    target = name;
    if (char *real = realpath(name, nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat status;
    int fd;
    if (stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        // A device or a pipe cannot be replaced, only written.
        do
            fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        temporary.clear();
    } else {
        temporary = target + ".zarv-XXXXXX";
        fd = mkostemp(&temporary[0], O_CLOEXEC);
    }
    if (fd < 0) {
        cause = std::strerror(errno);
        temporary.clear();
        return false;
    }
    output_fd = fd;
    output_name = name;
    return true;
}

bool write_output(void *context, std::string &out)
{
    // Straight to the descriptor, so that a block goes out in one write,
    // not cut into stdio's pieces.
    const char *p = out.data();
    size_t rest = out.size();
    while (rest > 0) {
        const ssize_t n = write(output_fd, p, rest);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *static_cast<Failure *>(context) = {"write", std::strerror(n < 0 ? errno : EIO),
                                                output_name};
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

namespace {

// Gives the new file the permissions (and, where it may, the owner) of
// the one it replaces, or those of a file made anew; then puts it in
// that one's place. False, with errno set, when it fails.
bool replace_target()
{
    struct stat status;
    if (stat(target.c_str(), &status) == 0) {
        // Only the owner's own may fail here, for one who may not give
        // the file away; it then stays the one who wrote it.
        if (fchown(output_fd, status.st_uid, status.st_gid) != 0) {
        }
        if (fchmod(output_fd, status.st_mode & 07777) != 0)
            return false;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(output_fd, 0666 & ~mask) != 0)
            return false;
    }
    return fsync(output_fd) == 0 && rename(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace

bool close_output(Failure &failure)
{
    const bool replaced = temporary.empty() || replace_target();
    const int cause = errno;
    if (close(output_fd) == 0 && replaced) {
        temporary.clear();
        return true;
    }
    failure = {"write", std::strerror(replaced ? errno : cause), output_name};
    if (!temporary.empty())
        unlink(temporary.c_str());
    temporary.clear();
    return false;
}

std::string abandon_output()
{
    close(output_fd);
    if (!temporary.empty())
        unlink(temporary.c_str());
    temporary.clear();
    return output_name;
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
