// Finds and loads the window module (bbs-intro-window.so) beside the executable, or in
// ../lib/bbs-intro/ when installed, and runs the intro in a window through it.
#pragma once

#include "host/capture.h"
#include "host/font.h"
#include "host/options.h"

extern "C" int bbs_intro_run_windowed(const host::options& o, const host::font& glyphs,
                                      host::capture& out);

namespace host {

// As run_windowed; 2 with a one-line message on stderr when the module cannot be loaded.
int run_windowed_module(const options& o, const font& glyphs, capture& out);

}  // namespace host
