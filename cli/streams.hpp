// The standard streams of a run, as the platform gives them.
#ifndef ZARV_CLI_STREAMS_HPP
#define ZARV_CLI_STREAMS_HPP

#include <string>

#include "cli/output/charset.hpp"

namespace zarv {

// How the output named is one of the run's inputs.
enum class Sameness {
    none,      // it is not
    replaced,  // it is, and the output takes its place whole at the end
    written,   // it is, and is written as it is read (a descriptor named)
};

// The command appends what it writes to `out` and `err`; a batch run reads
// its input through `read` and hands `out` to `flush` in blocks as it
// goes, so that it streams, and whenever reading would wait.
struct Streams {
    std::string out, err;
    // Has `read` read the file named from now on, or standard input for
    // "-"; false, with `cause` set, when it cannot be opened. Null: no
    // file can be.
    bool (*open)(void *context, const char *name, std::string &cause) = nullptr;
    // Reads up to `size` bytes into `buffer`; gives how many, 0 at the end
    // of the input, or -1 when it cannot be read. Null: no input.
    long (*read)(void *context, char *buffer, unsigned long size) = nullptr;
    // Whether a read now would wait for more input to come. Null: never.
    bool (*waits)(void *context) = nullptr;
    // Writes `out` and empties it; gives false when writing failed. Null:
    // `out` is kept whole for the caller.
    bool (*flush)(void *context, std::string &out) = nullptr;
    // Writes `err` and empties it, for a run that names what it meets as
    // it goes. Null: `err` is kept whole for the caller.
    void (*flush_err)(void *context, std::string &err) = nullptr;
    // Has `out` written to the file named instead of standard output, and
    // sets `charset` to that of the program's own glyphs there; false,
    // with `cause` set, when it cannot be. Null: `out` stays where it is.
    bool (*open_output)(void *context, const char *name, Charset &charset,
                        std::string &cause) = nullptr;
    // Whether the file `output` names is the input `input` names
    // (standard input where null), links followed: the files themselves,
    // not their names. Null: never.
    Sameness (*same_file)(void *context, const char *output, const char *input) = nullptr;
    // Has `out` written byte for byte from then on, where the platform
    // would make each line end CR LF. Null: it always is.
    void (*exact)(void *context) = nullptr;
    void *context = nullptr;
};

}  // namespace zarv

#endif
