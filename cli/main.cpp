// zarv: positions, distances and bearings of Maidenhead locators.
//
// This file only gathers what the process gives and writes the result; the
// command itself is run_command, and what differs between platforms is in
// platform.hpp.
#include <cstring>
#include <ctime>
#include <string>

#include "cli/platform/platform.hpp"
#include "cli/run/run.hpp"

namespace {

void write_errors(void *, std::string &err)
{
    zarv::write_error(err);
    err.clear();
}

}  // namespace

int main(int argc, char *argv[])
{
    zarv::Process process;
    zarv::gather_process(argc, argv, process);

    zarv::Failure failure;
    zarv::Streams streams;
    streams.open = zarv::open_input;
    streams.read = zarv::read_input;
    streams.waits = zarv::input_waits;
    streams.flush = zarv::write_output;
    streams.flush_err = write_errors;
    streams.open_output = zarv::open_output;
    streams.exact = zarv::output_exact;
    streams.same_file = zarv::same_file;
    streams.context = &failure;
    streams.out.reserve(1024);  // every output but a long echoed word fits
    int status = zarv::run_command(static_cast<int>(process.argv.size()) - 1,
                                   process.argv.data(), process.ownzarv, process.charset,
                                   std::time(nullptr), streams);
    if (!streams.err.empty())
        zarv::write_error(streams.err);

    // The output of one answer is written in one piece at the end; any
    // failure to deliver all of it (a full disk, a closed descriptor) must
    // not look like success. A file named for the output takes the place
    // of the one before only when all of it is written and nothing failed.
    // A refusal leaves a file named for the output as it was, and makes
    // none: what it writes (the usage text) goes to standard output.
    if (status == zarv::exit_usage) {
        zarv::abandon_output();
        // A refusal whose message went to standard error has nothing for
        // standard output, and stays a usage error whatever becomes of
        // that: closed or full, it is not looked at. The usage text on
        // standard output is output like any other, and one that cannot be
        // written is a write error, as it always was.
        if (streams.out.empty())
            return status;
    }

    // Answers made before a read failed are written all the same; only a
    // failed write drops what follows it.
    if (failure.what == nullptr || std::strcmp(failure.what, "read") == 0) {
        zarv::Failure written;
        zarv::write_output(&written, streams.out);
        if (failure.what == nullptr)
            failure = written;
    }
    // Only a file that the output would have replaced is left as it was
    // when the run fails; a device or a descriptor has had what was written.
    const bool replaces = zarv::output_replaces();
    std::string left_alone;
    if (failure.what == nullptr && status != zarv::exit_io_error)
        zarv::close_output(failure);
    else
        left_alone = zarv::abandon_output();
    if (failure.what != nullptr) {
        const std::string file = failure.file.empty() ? "" : failure.file + ": ";
        zarv::write_error("zarv: " + file + failure.what + " error: " + failure.cause + "\n");
        if (!failure.file.empty() && failure.what == std::string("write"))
            left_alone = failure.file;
        status = zarv::exit_io_error;
    }
    if (replaces && !left_alone.empty())
        zarv::write_error("zarv: " + left_alone + " is left as it was\n");
    return status;
}
