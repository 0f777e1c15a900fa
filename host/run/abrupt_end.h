// What a run has changed on its terminal, kept where a signal handler can read it, so that
// a process that ends at once (a second stop signal, a crash) still gives the terminal
// back: its modes as they were found, and the bytes that end a frame half sent, reset the
// colours and show the cursor again. The terminal host fills it in while it holds the
// terminal and empties it when it gives the terminal back itself.
#pragma once

#include <termios.h>

namespace host {

// From now on an abrupt end sets `fd`'s modes back to `modes` (copied).
void restore_modes_on_abrupt_end(int fd, const termios& modes);
void forget_modes_on_abrupt_end();

// From now on an abrupt end writes `bytes` to `fd`; a string constant, kept, not copied.
void write_on_abrupt_end(int fd, const char* bytes);
void forget_write_on_abrupt_end();

// Does what was asked above, once; async-signal-safe. The write neither waits for a
// reader who does not read nor leaves the terminal non-blocking.
void give_back_terminal();

}  // namespace host
