// The run in virtual time, as fast as the host allows: no window, keys from the script. It
// always ends by itself: when the program exits, at --until, or once every output asked
// for is written (see run_kind::headless).
#pragma once

#include "host/capture/capture.h"
#include "host/cli/options.h"

namespace host {

// Runs the intro to its end (or to --until) and returns the exit status.
int run_headless(const options& o, capture& out);

// Frames and recordings go on for as long as the run: a headless run that makes them needs
// an end. "" when it has one (--until, or an Esc in the key script), else the one line
// that says what to give.
std::string headless_end_problem(const options& o);

}  // namespace host
