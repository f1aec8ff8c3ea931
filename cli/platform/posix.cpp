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
bool made_anew = false;  // the file named was not there: it is made, not replaced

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

// The descriptor of this process that the folder `folder` (a real path)
// and the name `base` in it stand for: /proc/<this process>/fd/N, or one
// of its threads' (what /dev/fd, /proc/self/fd and /proc/thread-self/fd
// lead to); -1 where they are none.
int descriptor_in(const std::string &folder, const std::string &base)
{
    const std::string own = "/proc/" + std::to_string(getpid());
    if (folder.compare(0, own.size(), own) != 0)
        return -1;
    std::string rest = folder.substr(own.size());
    if (rest.compare(0, 6, "/task/") == 0) {
        const size_t end = rest.find('/', 6);
        if (end == std::string::npos)
            return -1;
        rest = rest.substr(end);
    }
    if (rest != "/fd" || base.empty() || base.size() > 9 ||
        base.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(base.c_str());
}

// What a name for the output stands for, each link followed a step at a
// time: a descriptor of this process, however it is spelt (/dev/stdout,
// //dev/stdout, a link to /dev/fd/1 ...), or else the file that the last
// link names, whether or not it is there yet, so that a link that leads
// nowhere yet keeps leading to the file written. False, with errno set,
// for a loop of links.
struct Target {
    int descriptor = -1;
    std::string path;
};

bool resolve(const char *name, Target &where)
{
    where = Target{};
    where.descriptor = named_descriptor(name);
    if (where.descriptor >= 0)
        return true;
    std::string path = name;
    for (int links = 0; links <= 40; ++links) {
        const size_t slash = path.rfind('/');
        const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        char *real = realpath(folder.c_str(), nullptr);
        if (real == nullptr || base.empty() || base == "." || base == "..") {
            // A folder that is not there (the file cannot be made), or a
            // name that is a folder: either fails when it is opened.
            std::free(real);
            where.path = path;
            return true;
        }
        const std::string in = real;
        std::free(real);
        where.descriptor = descriptor_in(in, base);
        if (where.descriptor >= 0)
            return true;
        const std::string full = (in == "/" ? "" : in) + "/" + base;
        struct stat status;
        if (lstat(full.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            where.path = full;
            return true;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(full.c_str(), &link[0], link.size());
        if (n <= 0) {
            where.path = full;
            return true;
        }
        link.resize(static_cast<size_t>(n));
        path = link[0] == '/' ? link : in + "/" + link;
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

// The signals whose default ends the run (but SIGKILL, which cannot be
// caught, and SIGXFSZ, which is ignored so that the write fails): while
// the run writes a file of its own, that file is removed before the run
// dies by the signal. Those of a crash are among them, and the real-time
// signals are added where they are sent.
constexpr int fatal_signals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Calls `each` with every signal of fatal_signals and every real-time one.
template <class Each>
void for_fatal_signals(Each each)
{
    for (int fatal : fatal_signals)
        each(fatal);
#ifdef SIGRTMIN
    for (int fatal = SIGRTMIN; fatal <= SIGRTMAX; ++fatal)
        each(fatal);
#endif
}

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
    for_fatal_signals([&](int fatal) { sigaddset(&set, fatal); });
    sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// Has the fatal signals remove `file`, but those the run was started to
// ignore.
void guard(const std::string &file)
{
    struct sigaction action {};
    action.sa_handler = remove_and_die;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for_fatal_signals([&](int fatal) { sigaddset(&action.sa_mask, fatal); });
    for_fatal_signals([&](int fatal) {
        struct sigaction old {};
        if (sigaction(fatal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(fatal, &action, nullptr);
    });
    doomed = file.c_str();
}

// Opens `path` to be written as it is, where it cannot be replaced (a
// device, a pipe); -1, with errno set, where it cannot be.
int open_straight(const std::string &path)
{
    int fd;
    do
        fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// `fd` moved above the standard streams, so that a stream the run was
// started without is never the file written (nor its input, nor its
// messages, written there); -1, with errno set, where it cannot be.
int above_standard(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int cause = errno;
    close(fd);
    errno = cause;
    return moved;
}

// A new file of its own beside `path` (see temporary_beside), made with
// `mode` as open makes it: a new file takes what its folder gives (the
// umask, or the folder's default access list), and a file to be replaced
// is the owner's alone until it takes the old one's attributes.
int make_temporary(const std::string &path, mode_t mode, std::string &name)
{
    const std::string pattern = temporary_beside(path);
    static const char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long seed = static_cast<unsigned long long>(getpid()) * 0x9E3779B97F4A7C15ull;
    for (int tries = 0; tries < 100; ++tries) {
        unsigned char random[6];
        if (getentropy(random, sizeof random) != 0)
            for (unsigned char &r : random)
                r = static_cast<unsigned char>((seed = seed * 6364136223846793005ull + 1) >> 56);
        name = pattern;
        for (size_t i = 0; i < sizeof random; ++i)
            name[name.size() - sizeof random + i] = letters[random[i] % (sizeof letters - 1)];
        int fd;
        do
            fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

bool open_output(void *, const char *name, Charset &, std::string &cause)
{
    temporary.clear();
    target.clear();
    // A file past its limit is a write that fails, not the end of the run.
    signal(SIGXFSZ, SIG_IGN);
    int fd = -1;
    struct stat status;
    Target where;
    if (!resolve(name, where)) {
        fd = -1;
    } else if (where.descriptor >= 0) {
        fd = fcntl(where.descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    } else if (stat(where.path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        // A device or a pipe cannot be replaced, only written.
        fd = open_straight(where.path);
    } else {
        target = where.path;
        const bool replacing = stat(target.c_str(), &status) == 0;
        // A file its owner may not write is not written over, as a
        // shell's > would not.
        if (replacing && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            cause = std::strerror(errno);
            return false;
        }
        block_fatal_signals(true);
        std::string made;
        fd = above_standard(make_temporary(target, replacing ? 0600 : 0666, made));
        if (fd >= 0) {
            temporary = made;
            guard(temporary);
        } else if (!made.empty() && errno != EEXIST) {
            unlink(made.c_str());
        }
        block_fatal_signals(false);
        made_anew = !replacing;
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

Sameness same_file(void *, const char *output, const char *input)
{
    // The output as it is opened: followed the same way, link by link.
    Target where;
    if (!resolve(output, where))
        return Sameness::none;
    struct stat out, in;
    const bool known = where.descriptor >= 0 ? fstat(where.descriptor, &out) == 0
                                             : stat(where.path.c_str(), &out) == 0;
    if (!known || !S_ISREG(out.st_mode))
        return Sameness::none;
    if ((input == nullptr ? fstat(STDIN_FILENO, &in) : stat(input, &in)) != 0 ||
        !S_ISREG(in.st_mode) || in.st_dev != out.st_dev || in.st_ino != out.st_ino)
        return Sameness::none;
    return where.descriptor >= 0 ? Sameness::written : Sameness::replaced;
}

bool output_replaces()
{
    return !temporary.empty();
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
    } else if (!made_anew) {
        // Gone since the run began: made anew, as its folder makes files.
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
