// What every kind of run does: the machine prepared (where the console goes, the key
// script, the frames for the capture) and the intro run on it until it returns or the run
// is stopped: at --until, on SIGINT or SIGTERM, or when the window asks. A stopped run
// unwinds back here (see emu::machine::run), so the caller finishes what it wrote and
// returns its status like any other.
#pragma once

#include <functional>

#include "host/capture/capture.h"
#include "host/cli/options.h"
#include "platform/emulated/machine.h"

namespace host {

// The console as DOS would pick it: the screen when standard output is a terminal.
emu::console_target console_target_for(console_mode mode);

// What a run does with each frame after the capture has had it (the window shows it and
// takes its keys). Returns false to end the run at that frame.
using frame_hook = std::function<bool(const emu::frame&)>;

struct run_result {
    int status = 0;        // the program's exit status; 0 when the run was stopped
    bool stopped = false;  // ended before the program returned
};

// Resets the machine and prepares it: console and standard output, the keys of the
// script (when `scripted`), one frame sink that feeds `out` and then `hook` and stops at
// --until or once SIGINT or SIGTERM has arrived (their handlers are installed when the run
// writes anything or stops at a frame). Then runs the intro.
run_result run_intro(const options& o, bool scripted, capture& out, const frame_hook& hook = {});

// After the intro has returned: lets the monitor run on to `at`, the same frame sink
// watching. False when that was stopped.
bool idle_until(emu::picoseconds at);

}  // namespace host
