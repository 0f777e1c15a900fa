// Finds and loads the window module (bbs-intro-window.so) beside the executable, or in
// ../lib/games/bbs-intro/ when installed, and runs the intro in a window through it.
#pragma once

#include "host/capture/capture.h"
#include "host/cli/options.h"
#include "monitor/font.h"

extern "C" int bbs_intro_run_windowed(const host::options& o, const monitor::font& glyphs,
                                      host::capture& out);

namespace host {

// As run_windowed; 2 with a one-line message on stderr when the module cannot be loaded.
int run_windowed_module(const options& o, const monitor::font& glyphs, capture& out);

}  // namespace host
