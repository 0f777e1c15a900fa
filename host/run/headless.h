// The run in virtual time, as fast as the host allows: no window, keys from the script.
#pragma once

#include "host/capture/capture.h"
#include "host/cli/options.h"

namespace host {

// Runs the intro to its end (or to --until) and returns the exit status.
int run_headless(const options& o, capture& out);

}  // namespace host
