// What every kind of run does to the machine before the intro starts, and how a run
// ends early: where the console goes, the key script, and the stop at --until.
#pragma once

#include <functional>

#include "host/capture/capture.h"
#include "host/cli/options.h"
#include "platform/emulated/machine.h"

namespace host {

// The console as DOS would pick it: the screen when standard output is a terminal.
emu::console_target console_target_for(console_mode mode);

// Resets the machine and prepares it: console and standard output, the keys of the
// script (when `scripted`), the frame sink feeding `out`, and `stop` called once the
// --until point is reached.
void prepare_machine(const options& o, bool scripted, capture& out, std::function<void()> stop);

// True once SIGINT or SIGTERM has arrived (handlers are installed by prepare_machine when
// the run writes anything).
bool stop_was_requested();

// Ends the process at once with `status`, after `out` has finished and standard output
// has been flushed. Used when a run stops before the program has returned.
[[noreturn]] void end_run(capture& out, int status);

}  // namespace host
