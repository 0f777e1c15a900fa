// The run in a window: the emulated display at its own 70 Hz, host keys as the emulated
// keyboard, F12 for a screenshot; closing the window ends the run at that frame with
// status 0 (SIGINT or SIGTERM with 128 + its number), what it wrote finished.
#pragma once

#include "host/capture/capture.h"
#include "host/cli/options.h"
#include "monitor/font.h"

namespace host {

// Returns the exit status, or 2 with a one-line message on stderr when there is no
// display to open a window on.
int run_windowed(const options& o, const monitor::font& glyphs, capture& out);

}  // namespace host
