// The platform of Windows: the words and the environment are the wide
// characters typed, held as UTF-8 inside; a console is written wide
// characters, so that frames show whatever its code page, and redirected
// output is bytes through the C runtime's text mode, which ends lines with
// CR LF.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/platform/platform.hpp"

namespace zarv {

namespace {

std::string utf8_of(const wchar_t *text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// The value of an environment variable as UTF-8, or false when unset.
bool environment(const wchar_t *name, std::string &value)
{
    const wchar_t *w = _wgetenv(name);
    if (w == nullptr)
        return false;
    value = utf8_of(w);
    return true;
}

// The console behind a standard handle, or null when it is redirected.
HANDLE console_of(DWORD which)
{
    const HANDLE h = GetStdHandle(which);
    DWORD mode;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) ? h : nullptr;
}

// Writes UTF-8 `text` to `console` as wide characters, each line ending in
// CR LF as the text mode would write it.
bool write_console(HANDLE console, const std::string &text)
{
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    if (lines.empty())
        return true;
    const int n = MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()),
                                      nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), &wide[0], n);
    for (size_t at = 0; at < wide.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - at, 8192));
        if (!WriteConsoleW(console, wide.data() + at, chunk, &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return true;
}

std::wstring wide_of(const char *utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 1)
        return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &out[0], n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// The input read now: standard input, or the file last opened, by name.
int input_fd = 0;
std::string input_name;

// The output: standard output, or a file named, written through the C
// runtime as standard output is, its text mode too. A plain file is
// written as `temporary`, beside it, until close_output puts it in the
// place of `target`.
int output_fd = -1;  // -1: standard output
std::string output_name;
std::wstring target, temporary;
// The character set of the program's own glyphs in a file: what
// redirected standard output would take.
Charset file_charset = Charset::cp437_of_utf8;

std::string windows_error(DWORD code)
{
    char text[256];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, sizeof text, nullptr);
    std::string cause(text, n);
    while (!cause.empty() && (cause.back() == '\n' || cause.back() == '\r' || cause.back() == '.'))
        cause.pop_back();
    return cause.empty() ? "Windows error " + std::to_string(code) : cause;
}

}  // namespace

void gather_process(int, char *[], Process &process)
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // The texts are all in place before anything points into them.
    for (int i = 0; i < argc; ++i)
        process.texts.push_back(utf8_of(argv[i]));
    LocalFree(argv);
    std::string home;
    const bool has_home = environment(L"OWNZARV", home);
    if (has_home)
        process.texts.push_back(home);
    for (int i = 0; i < argc; ++i)
        process.argv.push_back(process.texts[static_cast<size_t>(i)].c_str());
    process.argv.push_back(nullptr);
    process.ownzarv = has_home ? process.texts.back().c_str() : nullptr;

    // A console shows every glyph, whatever its code page; a redirected
    // stream gets UTF-8 where the environment or the console asks for it.
    std::string lc_all, lc_ctype, lang;
    const bool has_all = environment(L"LC_ALL", lc_all);
    const bool has_ctype = environment(L"LC_CTYPE", lc_ctype);
    const bool has_lang = environment(L"LANG", lang);
    const Charset named = output_charset(has_all ? lc_all.c_str() : nullptr,
                                         has_ctype ? lc_ctype.c_str() : nullptr,
                                         has_lang ? lang.c_str() : nullptr);
    file_charset = named == Charset::utf8 || GetConsoleOutputCP() == CP_UTF8
                       ? Charset::utf8
                       : Charset::cp437_of_utf8;
    process.charset =
        console_of(STD_OUTPUT_HANDLE) != nullptr ? Charset::utf8 : file_charset;

    // Batch input is read as it is: CR LF and LF alike, and no end at ^Z.
    _setmode(_fileno(stdin), _O_BINARY);
}

bool open_input(void *, const char *name, std::string &cause)
{
    if (input_fd > 0)
        _close(input_fd);
    input_fd = -1;
    input_name.clear();
    if (std::strcmp(name, "-") == 0) {
        input_fd = 0;
        return true;
    }
    const std::wstring wide = wide_of(name);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        cause = std::strerror(EISDIR);
        return false;
    }
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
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
    const int n = _read(input_fd, buffer,
                        static_cast<unsigned>(std::min<unsigned long>(size, INT_MAX)));
    if (n < 0) {
        *static_cast<Failure *>(context) = {"read", std::strerror(errno), input_name};
        return -1;
    }
    return n;
}

bool input_waits(void *)
{
    if (input_fd < 0)
        return false;
    const HANDLE input = input_fd == 0 ? GetStdHandle(STD_INPUT_HANDLE)
                                       : reinterpret_cast<HANDLE>(_get_osfhandle(input_fd));
    switch (GetFileType(input)) {
    case FILE_TYPE_PIPE: {
        // A pipe that cannot be peeked (its writer gone, or one that wine
        // made of a Unix pipe) is taken to wait: writing out first costs
        // nothing then.
        DWORD available = 0;
        return !PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) || available == 0;
    }
    case FILE_TYPE_CHAR:  // a console, where a person types
        return true;
    default:
        return false;
    }
}

bool open_output(void *, const char *name, Charset &charset, std::string &cause)
{
    target = wide_of(name);
    // A device (NUL, CON) cannot be replaced, only written.
    const HANDLE existing = CreateFileW(target.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (existing != INVALID_HANDLE_VALUE && GetFileType(existing) != FILE_TYPE_DISK) {
        file = existing;
        temporary.clear();
    } else {
        if (existing != INVALID_HANDLE_VALUE)
            CloseHandle(existing);
        // A name of its own beside the target, made anew where one is
        // taken.
        for (unsigned n = 0; n < 1000 && file == INVALID_HANDLE_VALUE; ++n) {
            temporary = target + L".zarv-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(n);
            file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        cause = windows_error(GetLastError());
        temporary.clear();
        return false;
    }
    output_fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_TEXT);
    if (output_fd < 0) {
        cause = std::strerror(errno);
        CloseHandle(file);
        if (!temporary.empty())
            DeleteFileW(temporary.c_str());
        temporary.clear();
        return false;
    }
    output_name = name;
    charset = file_charset;
    return true;
}

bool write_output(void *context, std::string &out)
{
    if (output_fd >= 0) {
        // The C runtime's text mode makes each line end CR LF, as it does
        // for redirected standard output.
        bool written = true;
        for (size_t at = 0; at < out.size() && written;) {
            const unsigned chunk =
                static_cast<unsigned>(std::min<size_t>(out.size() - at, 1u << 20));
            const int n = _write(output_fd, out.data() + at, chunk);
            if (n <= 0) {
                *static_cast<Failure *>(context) = {"write", std::strerror(n < 0 ? errno : ENOSPC),
                                                    output_name};
                written = false;
            } else {
                at += static_cast<size_t>(n);
            }
        }
        out.clear();
        return written;
    }
    static const HANDLE console = console_of(STD_OUTPUT_HANDLE);
    bool written;
    if (console != nullptr) {
        written = write_console(console, out);
        if (!written)
            *static_cast<Failure *>(context) = {"write", windows_error(GetLastError()), {}};
    } else {
        errno = 0;
        written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() &&
                  std::fflush(stdout) == 0;
        if (!written)
            *static_cast<Failure *>(context) = {"write",
                                                std::strerror(errno != 0 ? errno : EIO), {}};
    }
    out.clear();
    return written;
}

void output_exact(void *)
{
    if (output_fd >= 0) {
        _setmode(output_fd, _O_BINARY);
        return;
    }
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

namespace {

// Puts the file written in the place of the target: ReplaceFileW keeps
// the target's attributes and permissions, where there is one.
bool replace_target()
{
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return true;
    return MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

bool close_output(Failure &failure)
{
    if (output_fd < 0) {
        if (console_of(STD_OUTPUT_HANDLE) != nullptr || std::fclose(stdout) == 0)
            return true;
        failure = {"write", std::strerror(errno), ""};
        return false;
    }
    // A device has nothing to commit.
    const bool committed = temporary.empty() || _commit(output_fd) == 0;
    const int cause = errno;
    const bool closed = _close(output_fd) == 0;
    output_fd = -1;
    if (temporary.empty() && committed && closed)
        return true;
    if (!temporary.empty() && committed && closed && replace_target()) {
        temporary.clear();
        return true;
    }
    failure = {"write",
               !committed ? std::strerror(cause)
                          : !closed ? std::strerror(errno) : windows_error(GetLastError()),
               output_name};
    if (!temporary.empty())
        DeleteFileW(temporary.c_str());
    temporary.clear();
    return false;
}

std::string abandon_output()
{
    if (output_fd < 0) {
        std::fclose(stdout);
        return "";
    }
    _close(output_fd);
    output_fd = -1;
    if (!temporary.empty())
        DeleteFileW(temporary.c_str());
    temporary.clear();
    return output_name;
}

void write_error(const std::string &text)
{
    if (const HANDLE console = console_of(STD_ERROR_HANDLE))
        write_console(console, text);
    else
        std::fwrite(text.data(), 1, text.size(), stderr);
}

bool local_calendar(std::time_t now, std::tm &local)
{
    // Seconds from 1601, where Windows counts its time, to 1970.
    constexpr long long epoch_offset = 11644473600LL;
    if (now < -epoch_offset || now > 0x7FFFFFFFFFFFLL)
        return false;
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now + epoch_offset)) * 10000000ULL;
    FILETIME file;
    file.dwLowDateTime = static_cast<DWORD>(ticks);
    file.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME utc, here;
    if (!FileTimeToSystemTime(&file, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &here))
        return false;
    local = std::tm{};
    local.tm_sec = here.wSecond;
    local.tm_min = here.wMinute;
    local.tm_hour = here.wHour;
    local.tm_mday = here.wDay;
    local.tm_mon = here.wMonth - 1;
    local.tm_year = here.wYear - 1900;
    local.tm_wday = here.wDayOfWeek;
    local.tm_isdst = -1;
    return true;
}

}  // namespace zarv
