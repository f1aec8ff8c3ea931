// The input of a run that reads whole files (a batch, a log): the files
// named, one after another, or standard input; and what is read of it and
// not yet taken, at the start of one block of memory that grows to hold
// the longest piece (a line, a record) that is taken whole.
#ifndef ZARV_CLI_RUN_INPUT_HPP
#define ZARV_CLI_RUN_INPUT_HPP

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "cli/settings.hpp"
#include "cli/status.hpp"
#include "cli/streams.hpp"

namespace zarv {

// How a message names an input: by the name given, "-" as standard input.
inline std::string input_label(const char *name)
{
    return std::strcmp(name, "-") == 0 ? "standard input" : name;
}

// Opens each input of the run in turn, the files named (settings.words)
// or standard input where none is, and hands its name to `read_one`,
// null for standard input where it is the only input (its messages then
// name no file, as they always have); `read_one` reads it to its end and gives
// false where the run must stop (a read or a write failed). A file that
// cannot be opened is named on standard error and the rest are read.
// Gives exit_io_error where one could not be opened or the run stopped,
// else exit_report.
template <class ReadOne>
int read_inputs(const Settings &settings, Streams &streams, ReadOne read_one)
{
    if (settings.words.empty() ||
        (settings.words.size() == 1 && std::strcmp(settings.words[0], "-") == 0))
        return read_one(nullptr) ? exit_report : exit_io_error;
    int status = exit_report;
    for (const char *name : settings.words) {
        std::string cause = "no file can be read here";
        if (streams.open == nullptr || !streams.open(streams.context, name, cause)) {
            streams.err += "zarv: " + input_label(name) + ": " + cause + "\n";
            status = exit_io_error;
            continue;
        }
        if (!read_one(name))
            return exit_io_error;
    }
    return status;
}

// The block grows by realloc, which moves a large block by remapping its
// pages rather than copying them, so that a piece of L bytes costs L bytes
// once, not twice.
struct Input {
    char *data = nullptr;
    size_t size = 0, capacity = 0;
    Input() = default;
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    ~Input() { std::free(data); }

    // Room for at least `more` bytes after the data.
    char *room(size_t more)
    {
        if (capacity - size < more) {
            const size_t wanted = std::max(capacity * 2, size + more);
            char *grown = static_cast<char *>(std::realloc(data, wanted));
            if (grown == nullptr)
                throw std::bad_alloc();
            data = grown;
            capacity = wanted;
        }
        return data + size;
    }
};

// Whether an input is a UTF-8 byte-order mark and nothing else, as
// Notepad saves an empty file: such an input is empty, and has no line,
// so that the lines of the inputs after it are numbered as if it were
// not there. Shown every byte read, in whatever pieces; it looks at the
// first four alone.
struct MarkAlone {
    size_t seen = 0;
    bool mark = true;  // the bytes seen are the mark's first

    void look(const char *bytes, size_t size)
    {
        for (size_t i = 0; i < size && seen <= 3; ++i, ++seen)
            mark = mark && seen < 3 && bytes[i] == "\xEF\xBB\xBF"[seen];
    }
    bool alone() const { return mark && seen == 3; }
};

// Input is read in blocks of this size.
constexpr size_t read_size = 1 << 16;

}  // namespace zarv

#endif
