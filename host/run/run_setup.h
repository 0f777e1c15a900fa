// What every kind of run does: the machine prepared (where the console goes, the key
// script, the frames for the capture) and the intro run on it until it returns or the run
// is stopped: at --until, on SIGINT, SIGTERM or SIGHUP, when an output fails, when the
// window asks, or (headless) once nothing more can come of it. A stopped run unwinds back here (see
// emu::machine::run), so the caller finishes what it wrote and returns its status like any other.
#pragma once

#include <functional>

#include "host/capture/capture.h"
#include "host/cli/options.h"
#include "host/run/run_end.h"
#include "platform/emulated/machine.h"

namespace host {

// What a run does with each frame after the capture has had it (the window shows it and
// takes its keys). Returns false to end the run at that frame (the window was closed).
using frame_hook = std::function<bool(const emu::frame&)>;

struct run_result {
    // The program's exit status; after a stop, 128 + the signal's number when a signal
    // stopped it, else 0.
    int status = 0;
    bool stopped = false;  // ended before the program returned
};

enum class run_kind {
    // Keys from the script; ends at the program's exit (the monitor then runs on while a
    // screenshot or --until still asks), at --until, or once nothing more can come of the
    // run: every screenshot written, no frames or recording asked for, and the page up or
    // no key left that could bring it.
    headless,
    // Keys from the script only when --keys is given; ends at the program's exit, at
    // --until, or when the hook says so.
    windowed,
};

// Resets the machine and prepares it: console and standard output, the keys, one frame
// sink that feeds `out` and then `hook`, the stops above; a stop signal (run_end.h) stops
// the run at the next frame (or the next look in a run without frames), and no frame
// completed after it reaches `out`. Then runs the intro.
run_result run_intro(const options& o, run_kind kind, capture& out, const frame_hook& hook = {});

// How the last run ended.
run_end how_run_ended();

// Whether the program has put its page up: in text mode, and printed.
bool page_is_up();

}  // namespace host
