// The run in a terminal, on standard input and output: the emulated display paced on the
// wall clock as in the window, each frame sent as cells (or a sixel or kitty image) when
// the last one has been written, the terminal's bytes as keys. Ends as every run does (the
// program's exit, --until, SIGINT, SIGTERM, SIGHUP) and also when the terminal goes away
// (status 1). The terminal is given back as it was found on every end; with the page up,
// the page stays on its normal screen with the cursor in row 20, as DOS left it.
#pragma once

#include "host/capture/capture.h"
#include "host/cli/options.h"
#include "monitor/font.h"

namespace host {

// Returns the exit status.
int run_terminal(const options& o, const monitor::font& glyphs, capture& out);

}  // namespace host
