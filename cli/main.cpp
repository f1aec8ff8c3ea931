// zarv: positions, distances and bearings of Maidenhead locators.
//
// This file only gathers what the process gives and writes the result; the
// command itself is run_command, and what differs between platforms is in
// platform.hpp.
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
    streams.read = zarv::read_input;
    streams.waits = zarv::input_waits;
    streams.flush = zarv::write_output;
    streams.flush_err = write_errors;
    streams.exact = zarv::output_exact;
    streams.context = &failure;
    streams.out.reserve(1024);  // every output but a long echoed word fits
    int status = zarv::run_command(static_cast<int>(process.argv.size()) - 1,
                                   process.argv.data(), process.ownzarv, process.charset,
                                   std::time(nullptr), streams);
    if (!streams.err.empty())
        zarv::write_error(streams.err);

    // The output of one answer is written in one piece at the end; any
    // failure to deliver all of it (a full disk, a closed descriptor) must
    // not look like success.
    if (failure.what == nullptr)
        zarv::write_output(&failure, streams.out);
    if (failure.what == nullptr)
        zarv::close_output(failure);
    if (failure.what != nullptr) {
        zarv::write_error(std::string("zarv: ") + failure.what + " error: " + failure.cause +
                          "\n");
        return zarv::exit_io_error;
    }
    return status;
}
