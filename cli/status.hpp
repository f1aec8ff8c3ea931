// The exit statuses of zarv.
#ifndef ZARV_CLI_STATUS_HPP
#define ZARV_CLI_STATUS_HPP

namespace zarv {

constexpr int exit_report = 0;   // an answer, --help or --version
constexpr int exit_refused = 1;  // a bad locator or position, or the same locator twice
constexpr int exit_usage = 2;    // the usage text, or a bad option
constexpr int exit_io_error = 3;  // output could not be written, or input read

}  // namespace zarv

#endif
