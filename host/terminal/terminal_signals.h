// The signals a terminal sends besides the stop signals of every run (host/run/run_end.h):
// a new size (SIGWINCH), a suspend (SIGTSTP) and a continue (SIGCONT). Each only raises a
// flag that the run takes at its next frame; a write to a reader who has gone (SIGPIPE)
// fails with EPIPE instead of ending the process.
#pragma once

namespace host {

void catch_terminal_signals();
// Each returns whether its signal came since it was last asked, and lowers the flag.
bool take_resize();
bool take_suspend();
bool take_continue();

}  // namespace host
