// The platform of Unix and its kind: words and environment are bytes,
// written as they are.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

namespace {

// The descriptor that `name` stands for (/dev/stdout, /dev/fd/N and their
// kind), or -1 where it names none. Such a name is written through the
// descriptor itself, where it stands in the file, appending where it
// appends, as a shell's redirection left it.
int named_descriptor(const char *name)
{
    if (std::strcmp(name, "/dev/stdin") == 0)
        return STDIN_FILENO;
    if (std::strcmp(name, "/dev/stdout") == 0)
        return STDOUT_FILENO;
    if (std::strcmp(name, "/dev/stderr") == 0)
        return STDERR_FILENO;
    const char *number = nullptr;
    for (const char *folder : {"/dev/fd/", "/proc/self/fd/"})
        if (std::strncmp(name, folder, std::strlen(folder)) == 0)
            number = name + std::strlen(folder);
    if (number == nullptr || *number < '0' || *number > '9')
        return -1;
    long fd = 0;
    for (const char *p = number; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || fd > INT_MAX / 10)
            return -1;
        fd = fd * 10 + (*p - '0');
    }
    return fd <= INT_MAX ? static_cast<int>(fd) : -1;
}

// Whether `path` lies under /dev or /proc, where nothing is replaced.
bool under_devices(const std::string &path)
{
    return path.compare(0, 5, "/dev/") == 0 || path.compare(0, 6, "/proc/") == 0;
}

// The file `name` stands for, each link followed: the file a link names
// whether or not it is there yet, so that a link that leads nowhere yet
// keeps leading to the file written. False, with errno set, for a loop.
bool resolve(const char *name, std::string &path)
{
    path = name;
    for (int links = 0; links < 40; ++links) {
        if (char *real = realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
            return true;
        }
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return true;  // a file yet to be made, or one that cannot be
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), &link[0], link.size());
        if (n < 0)
            return true;
        link.resize(static_cast<size_t>(n));
        const size_t slash = path.rfind('/');
        path = link[0] == '/' || slash == std::string::npos ? link
                                                            : path.substr(0, slash + 1) + link;
    }
    errno = ELOOP;
    return false;
}

// The name of the file written beside `path` until it takes its place:
// `path` and ".zarv-XXXXXX", the name cut short (at a character's start)
// where the whole would be longer than the folder's names may be.
std::string temporary_beside(const std::string &path)
{
    static const char suffix[] = ".zarv-XXXXXX";
    const size_t slash = path.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = base == 0 ? "." : base == 1 ? "/" : path.substr(0, base - 1);
    long most = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (most <= 0)
        most = NAME_MAX;
    const size_t ending = sizeof suffix - 1;
    const size_t room = static_cast<size_t>(most) > ending ? static_cast<size_t>(most) - ending : 1;
    size_t end = path.size();
    if (end - base > room) {
        end = base + room;
        while (end > base + 1 && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80)
            --end;
    }
    return path.substr(0, end) + suffix;
}

// The signals that end a run while it writes a file of its own, which is
// then removed before the run dies by the signal.
constexpr int fatal_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGALRM, SIGXCPU};

// The file being written, for the handler of those signals: set and
// cleared only while they are blocked.
const char *volatile doomed = nullptr;

extern "C" void remove_and_die(int signal)
{
    if (const char *name = doomed)
        unlink(name);
    // The handler was reset as it was called: the signal, raised again,
    // ends the process once this returns, as it would have.
    raise(signal);
}

// Forgets the file written, once it is renamed or removed; only while
// the fatal signals are blocked.
void forget_temporary()
{
    doomed = nullptr;
    temporary.clear();
}

// Blocks the fatal signals, or unblocks them where `block` is false.
void block_fatal_signals(bool block)
{
    sigset_t set;
    sigemptyset(&set);
    for (int fatal : fatal_signals)
        sigaddset(&set, fatal);
    sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// Has the fatal signals remove `file` (but those the run was started to
// ignore), and a file grown past its limit fail its write rather than end
// the run.
void guard(const std::string &file)
{
    struct sigaction action {};
    action.sa_handler = remove_and_die;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int fatal : fatal_signals)
        sigaddset(&action.sa_mask, fatal);
    for (int fatal : fatal_signals) {
        struct sigaction old {};
        if (sigaction(fatal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(fatal, &action, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
    doomed = file.c_str();
}

// Opens `path` to be written as it is, where it cannot be replaced (a
// device, a pipe, anything under /dev), emptied first where it is a plain
// file; -1, with errno set, where it cannot be.
int open_straight(const std::string &path, bool plain)
{
    int fd;
    do
        fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | (plain ? O_TRUNC : 0));
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

bool open_output(void *, const char *name, Charset &, std::string &cause)
{
    temporary.clear();
    int fd = -1;
    struct stat status;
    const int descriptor = named_descriptor(name);
    if (descriptor >= 0) {
        fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    } else if (!resolve(name, target)) {
        fd = -1;
    } else if (under_devices(target)) {
        // Nothing under /dev is renamed or replaced, only written.
        fd = open_straight(target, stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode));
    } else if (stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        // A device or a pipe cannot be replaced, only written.
        fd = open_straight(target, false);
    } else {
        block_fatal_signals(true);
        temporary = temporary_beside(target);
        fd = mkostemp(&temporary[0], O_CLOEXEC);
        if (fd >= 0)
            guard(temporary);
        else
            temporary.clear();
        block_fatal_signals(false);
    }
    if (fd < 0) {
        cause = std::strerror(errno);
        return false;
    }
    output_fd = fd;
    output_name = name;
    return true;
}

Sameness same_file(void *, const char *output, const char *input)
{
    struct stat out, in;
    if (stat(output, &out) != 0 || !S_ISREG(out.st_mode))
        return Sameness::none;
    if ((input == nullptr ? fstat(STDIN_FILENO, &in) : stat(input, &in)) != 0 ||
        !S_ISREG(in.st_mode) || in.st_dev != out.st_dev || in.st_ino != out.st_ino)
        return Sameness::none;
    std::string path;
    return named_descriptor(output) >= 0 || (resolve(output, path) && under_devices(path))
               ? Sameness::written
               : Sameness::replaced;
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

// The extended attribute `name` of the file `path` into `value`, or its
// list of names where `name` is null; false, with errno set, where it
// cannot be read (or changed size as it was read).
bool read_attribute(const char *path, const char *name, std::string &value)
{
    const ssize_t size = name != nullptr ? getxattr(path, name, nullptr, 0)
                                         : listxattr(path, nullptr, 0);
    if (size < 0)
        return false;
    value.assign(static_cast<size_t>(size), '\0');
    if (size == 0)
        return true;
    const ssize_t n = name != nullptr ? getxattr(path, name, &value[0], value.size())
                                      : listxattr(path, &value[0], value.size());
    if (n < 0)
        return false;
    value.resize(static_cast<size_t>(n));
    return true;
}

// Gives the descriptor `to` the extended attributes of the file `from`,
// its access control list among them, and takes off a list the new file
// was given (by its folder's default) where the old had none. False,
// with errno set, where one cannot be given and the new file has it not.
bool copy_attributes(const char *from, int to)
{
    std::string names, value, there;
    if (!read_attribute(from, nullptr, names))
        return errno == ENOTSUP || errno == ENOSYS;  // a file system without them
    bool has_acl = false;
    for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
        const char *name = &names[at];
        has_acl = has_acl || std::strcmp(name, "system.posix_acl_access") == 0;
        if (!read_attribute(from, name, value)) {
            if (errno == ENODATA)
                continue;  // gone since it was listed
            return false;
        }
        if (fsetxattr(to, name, value.data(), value.size(), 0) == 0)
            continue;
        // One the system gives every file alike (a security label) may
        // be there already.
        const int cause = errno;
        there.assign(value.size() + 1, '\0');
        if (fgetxattr(to, name, &there[0], there.size()) != static_cast<ssize_t>(value.size()) ||
            there.compare(0, value.size(), value) != 0) {
            errno = cause;
            return false;
        }
    }
    return has_acl || fremovexattr(to, "system.posix_acl_access") == 0 || errno == ENODATA ||
           errno == ENOTSUP;
}

// Gives the new file the owner (where it may), the extended attributes
// and the permissions of the one it replaces, or the permissions of a file
// made anew; then puts it in that one's place. False, with errno set,
// when it fails.
bool replace_target()
{
    struct stat status;
    if (stat(target.c_str(), &status) == 0) {
        // Only the owner's own may fail here, for one who may not give
        // the file away; it then stays the one who wrote it. A change of
        // owner takes some attributes off, so they come after it.
        if (fchown(output_fd, status.st_uid, status.st_gid) != 0) {
        }
        if (!copy_attributes(target.c_str(), output_fd) ||
            fchmod(output_fd, status.st_mode & 07777) != 0)
            return false;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(output_fd, 0666 & ~mask) != 0)
            return false;
    }
    if (fsync(output_fd) != 0)
        return false;
    block_fatal_signals(true);
    const bool renamed = rename(temporary.c_str(), target.c_str()) == 0;
    const int cause = errno;
    if (renamed)
        forget_temporary();
    block_fatal_signals(false);
    errno = cause;
    return renamed;
}

// Removes the file written, which is left unfinished.
void remove_temporary()
{
    block_fatal_signals(true);
    if (!temporary.empty())
        unlink(temporary.c_str());
    forget_temporary();
    block_fatal_signals(false);
}

}  // namespace

bool close_output(Failure &failure)
{
    const bool replaced = temporary.empty() || replace_target();
    const int cause = errno;
    if (close(output_fd) == 0 && replaced) {
        output_fd = STDOUT_FILENO;
        return true;
    }
    failure = {"write", std::strerror(replaced ? errno : cause), output_name};
    remove_temporary();
    output_fd = STDOUT_FILENO;
    return false;
}

std::string abandon_output()
{
    if (output_fd != STDOUT_FILENO)
        close(output_fd);
    output_fd = STDOUT_FILENO;
    remove_temporary();
    std::string name;
    name.swap(output_name);
    return name;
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
