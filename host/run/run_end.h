// How a run ended, and what its user is told.
//
// A run ends when the program returns (after the page has stayed up for as long as a
// screenshot asks), at --until, when its window is closed, on a stop signal (SIGINT,
// SIGTERM, SIGHUP and the others catch_stop_signals names), when an output fails, or when
// the display server goes away. Whichever it was, what the run showed up to that moment
// is written (a recording closed whole) and nothing later: a screenshot asked for a later
// moment is not made. Then:
//   - each output that failed: a line naming its path and the system's reason;
//   - outputs not made: one line naming every one, and why the run ended;
//   - the exit status: 128 + the signal's number after a signal (the process ends by the
//     signal itself, as a shell expects of a program it stopped: 130 for SIGINT, 143 for
//     SIGTERM, 129 for SIGHUP); else 1 when the display was lost, an output failed or was
//     not made, or standard output could not be written; else the program's own (0).
#pragma once

#include <string>

#include "host/capture/capture.h"
#include "platform/emulated/time.h"

namespace host {

enum class run_end {
    program_returned,
    until,
    window_closed,
    signal,
    output_failed,
    display_lost,
};

// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, and SIGPIPE or SIGXFSZ
// sent by another process, from now on ask the run to stop at its next frame; a second
// one ends the process at once (outputs have no name until they are complete, and hidden
// stand-ins are removed, so none is left half-written, and a terminal the run holds is
// given back: host/run/abrupt_end.h). SIGPIPE and SIGXFSZ raised by a
// write of our own make that write fail instead (EPIPE, EFBIG: "File too large"). Every
// other signal that ends the process removes the hidden stand-ins and gives the terminal
// back first. A signal that
// was ignored when the process started stays ignored. Called again, does nothing.
void catch_stop_signals();
// The first stop signal that came, or 0.
int stop_signal();
// Waits for the first stop signal and returns it, or 0 when woken without one. For one
// thread that watches the run.
int await_stop_signal();
// Wakes that thread's await_stop_signal().
void wake_stop_signal_waiter();

// The lines for a run that ended `how` at virtual time `end`, with `out` finished, and the
// exit status, given the program's own.
struct run_report {
    std::string lines;  // each "bbs-intro: ...\n"
    int status = 0;
};
// `display_reason` says how a lost display was lost ("" for a broken connection).
run_report report_run(const capture::outcome& out, run_end how, emu::picoseconds end,
                      int program_status, const std::string& display_reason = {});

// The display server has gone (or refused a request, `reason`): finishes `out` at `end`,
// says so in one line, flushes standard output and ends the process with status 1 at
// once, without returning to the window system's code (which cannot go on) or running
// static destructors while the program's thread may still be in a frame.
[[noreturn]] void end_on_lost_display(capture& out, emu::picoseconds end,
                                      const std::string& reason = {});

// A stop signal came and the run did not end in time (its display holds it up): finishes
// `out` at the last frame it had, says what the run's end says, and ends the process by
// `signal`, from whichever thread calls it, leaving the display as it is.
[[noreturn]] void end_stopped_run(capture& out, int signal);

// Ends the process by `signal` (default action), after everything has been written.
[[noreturn]] void end_by_signal(int signal);

}  // namespace host
