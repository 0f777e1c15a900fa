/*
 * Turns signals into flags for the run to poll; the handler only stores to lock-free atomics,
 * which a signal may interrupt anywhere.
 */
#include "host/terminal/terminal_signals.h"

#include <atomic>
#include <csignal>

namespace host {

namespace {

std::atomic<bool> resized{false}, suspend_asked{false}, continued{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

extern "C" void on_terminal_signal(int signal) {
    if (signal == SIGWINCH) resized = true;
    if (signal == SIGTSTP) suspend_asked = true;
    if (signal == SIGCONT) continued = true;
}

}  // namespace

void catch_terminal_signals() {
    struct sigaction act {};
    act.sa_handler = on_terminal_signal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    // Catching SIGTSTP replaces its default stop, so the process runs on until it stops itself.
    for (const int signal : {SIGWINCH, SIGTSTP, SIGCONT}) sigaction(signal, &act, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

// Reads and clears in one step, so a signal arriving in between is not lost; several before a take
// count as one.
bool take_resize() { return resized.exchange(false); }
bool take_suspend() { return suspend_asked.exchange(false); }
bool take_continue() { return continued.exchange(false); }

}  // namespace host
