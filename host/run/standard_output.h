// Standard output, with its errors kept: the page bytes of a redirected console, the page
// echo, --help and --version all go through here, and the run's last flush reports a
// write that failed (a full disk, /dev/full) instead of exiting as if it had worked.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Writes `bytes` to standard output (buffered).
void write_stdout(std::string_view bytes);

// Flushes standard output. Returns "" when everything written so far reached it, else
// "cannot write standard output: <the system's reason>".
std::string flush_stdout();

}  // namespace host
