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
    // Shared for deletion too, so that the output of this very run can
    // take its place.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        cause = windows_error(GetLastError());
        return false;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        cause = std::strerror(errno);
        CloseHandle(file);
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

namespace {

// Held while the file written is renamed or removed, and by a console's
// Ctrl+C or Ctrl+Break as it removes the file, which then ends the run.
CRITICAL_SECTION leaving;
// The file written, for that handler: set and cleared while it is held.
const wchar_t *doomed = nullptr;

BOOL WINAPI remove_and_end(DWORD)
{
    EnterCriticalSection(&leaving);
    // The file is open, but shared for deletion: it goes as the run
    // ends, which the next handler (the default one) does. The section
    // is kept, so that nothing renames it meanwhile.
    if (doomed != nullptr)
        DeleteFileW(doomed);
    return FALSE;
}

// Has a console's Ctrl+C or Ctrl+Break remove `file` before the run ends.
void guard(const std::wstring &file)
{
    static bool set = false;
    if (!set) {
        InitializeCriticalSection(&leaving);
        SetConsoleCtrlHandler(remove_and_end, TRUE);
        set = true;
    }
    EnterCriticalSection(&leaving);
    doomed = file.c_str();
    LeaveCriticalSection(&leaving);
}

// Forgets the file written, once it is renamed or removed.
void forget_temporary()
{
    if (doomed != nullptr) {
        EnterCriticalSection(&leaving);
        doomed = nullptr;
        LeaveCriticalSection(&leaving);
    }
    temporary.clear();
}

// Most bytes of UTF-8 a name may have beside the temporary's ending,
// ".zarv-" and two numbers: what a name of 255 bytes leaves, as the file
// systems under wine count them, which is never more than Windows's 255
// characters.
constexpr size_t most_base_bytes = 255 - 21;

// `name`, its last part cut (at a character's start) to leave room for
// the temporary's ending.
std::string room_for_ending(const char *name)
{
    std::string cut = name;
    const size_t slash = cut.find_last_of("\\/:");
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    if (cut.size() - base > most_base_bytes) {
        size_t end = base + most_base_bytes;
        while (end > base + 1 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
            --end;
        cut.resize(end);
    }
    return cut;
}

// The identity of an open file (its volume and index); false for one that
// is no file on a disk.
bool identity_of(HANDLE file, BY_HANDLE_FILE_INFORMATION &info)
{
    return file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(file, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The identity of the file `name`.
bool identity_of(const char *name, BY_HANDLE_FILE_INFORMATION &info)
{
    const HANDLE file = CreateFileW(wide_of(name).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = identity_of(file, info);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return known;
}

}  // namespace

Sameness same_file(void *, const char *output, const char *input)
{
    BY_HANDLE_FILE_INFORMATION out, in;
    if (!identity_of(output, out))
        return Sameness::none;
    if (!(input == nullptr ? identity_of(GetStdHandle(STD_INPUT_HANDLE), in)
                           : identity_of(input, in)))
        return Sameness::none;
    return in.dwVolumeSerialNumber == out.dwVolumeSerialNumber &&
                   in.nFileIndexHigh == out.nFileIndexHigh &&
                   in.nFileIndexLow == out.nFileIndexLow
               ? Sameness::replaced
               : Sameness::none;
}

bool output_replaces()
{
    return !temporary.empty();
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
        // taken; shared for deletion only, so that Ctrl+C can remove it.
        const std::wstring beside = wide_of(room_for_ending(name).c_str());
        for (unsigned n = 0; n < 1000 && file == INVALID_HANDLE_VALUE; ++n) {
            temporary = beside + L".zarv-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(n);
            file = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        if (file != INVALID_HANDLE_VALUE)
            guard(temporary);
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
        forget_temporary();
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
            *static_cast<Failure *>(context) = {"write", windows_error(GetLastError()),
                                                output_name};
    } else {
        errno = 0;
        written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() &&
                  std::fflush(stdout) == 0;
        if (!written)
            *static_cast<Failure *>(context) = {"write",
                                                std::strerror(errno != 0 ? errno : EIO),
                                                output_name};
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
    EnterCriticalSection(&leaving);
    const bool replaced =
        (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
         ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
        MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    const DWORD cause = GetLastError();
    LeaveCriticalSection(&leaving);
    if (replaced)
        forget_temporary();
    SetLastError(cause);
    return replaced;
}

// Removes the file written, which is left unfinished.
void remove_temporary()
{
    if (!temporary.empty()) {
        EnterCriticalSection(&leaving);
        DeleteFileW(temporary.c_str());
        LeaveCriticalSection(&leaving);
    }
    forget_temporary();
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
    // The input is read to its end: a file replaced here may be it.
    if (input_fd > 0)
        _close(input_fd);
    input_fd = -1;
    const int cause = errno;
    const bool closed = _close(output_fd) == 0;
    output_fd = -1;
    if (temporary.empty() && committed && closed)
        return true;
    if (!temporary.empty() && committed && closed && replace_target())
        return true;
    failure = {"write",
               !committed ? std::strerror(cause)
                          : !closed ? std::strerror(errno) : windows_error(GetLastError()),
               output_name};
    remove_temporary();
    return false;
}

std::string abandon_output()
{
    if (output_fd < 0)
        return "";
    _close(output_fd);
    output_fd = -1;
    remove_temporary();
    std::string name;
    name.swap(output_name);
    return name;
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
