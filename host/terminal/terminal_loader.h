// Finds and loads the terminal module (bbs-intro-terminal.so, with libchafa) beside the
// executable, or in ../lib/bbs-intro/ when installed, and runs the intro in the terminal
// through it.
#pragma once

#include "host/capture/capture.h"
#include "host/cli/options.h"
#include "monitor/font.h"

extern "C" int bbs_intro_run_terminal(const host::options& o, const monitor::font& glyphs,
                                      host::capture& out);

namespace host {

// As run_terminal; 2 with a one-line message on stderr when the module cannot be loaded.
int run_terminal_module(const options& o, const monitor::font& glyphs, capture& out);

// Whether a run without a display should play in the terminal: standard input and output
// both terminals.
bool plays_in_terminal();

}  // namespace host
