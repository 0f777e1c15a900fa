// The signals a run answers, in one place for every kind of run.
//
// Stop signals (INT, TERM, HUP, QUIT, USR1, USR2, ALRM, and PIPE or XFSZ sent by someone)
// ask the run to stop at its next frame: the outputs are finished and the process then
// ends by the signal. A second one ends the process at once; the hidden stand-in files an
// output may have are removed first, so nothing of an unfinished output is left, and a
// terminal the run holds is given back (host/run/abrupt_end.h).
//
// SIGPIPE and SIGXFSZ that the kernel raises for one of our own writes are not a request
// to stop: handled, they make the write fail with EPIPE or EFBIG, and the output that
// wrote says so ("File too large") like any other write error.
//
// Every other signal that would end the process ends it as before, the hidden stand-ins
// removed and the terminal given back first. A signal ignored when the process started
// stays ignored (nohup, the background job of a script).
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "host/capture/atomic_file.h"
#include "host/run/abrupt_end.h"
#include "host/run/run_end.h"

namespace host {

namespace {

constexpr int stop_signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1,
                                SIGUSR2, SIGALRM, SIGPIPE, SIGXFSZ};
// What else ends the process by default (SIGKILL cannot be caught; SIGSTOP and the job
// control signals only pause it). The real-time signals are added below.
constexpr int deadly_signals[] = {SIGILL, SIGTRAP,   SIGABRT,   SIGBUS,  SIGFPE, SIGSEGV,
                                  SIGSYS, SIGSTKFLT, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR};

std::atomic<int> first_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written in a signal handler");
sem_t signal_came;  // posted once for the first stop signal, for await_stop_signal()

void make_semaphore() {
    static const bool made = sem_init(&signal_came, 0, 0) == 0;
    (void)made;
}

// A signal the kernel sent us for one of our own writes: it says SI_USER from our own pid.
bool raised_by_a_write(int signal, const siginfo_t* info) {
    return (signal == SIGPIPE || signal == SIGXFSZ) && info && info->si_code == SI_USER &&
           info->si_pid == ::getpid();
}

// What every abrupt end does first: no hidden file left, the terminal given back, and the
// signal's own default action restored for what comes next.
void clean_up_for(int signal) {
    remove_hidden_files();
    give_back_terminal();
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
}

void die_by(int signal) {
    clean_up_for(signal);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(signal);
}

extern "C" void on_stop_signal(int signal, siginfo_t* info, void*) {
    const int saved_errno = errno;
    if (raised_by_a_write(signal, info)) {  // the write itself fails, with its reason
        errno = saved_errno;
        return;
    }
    int none = 0;
    if (first_signal.compare_exchange_strong(none, signal))
        sem_post(&signal_came);
    else
        die_by(signal);  // asked twice: the user will not wait for the files to be finished
    errno = saved_errno;
}

extern "C" void on_deadly_signal(int signal, siginfo_t* info, void*) {
    clean_up_for(signal);
    // A fault comes back when its instruction runs again; a signal someone sent is sent
    // again.
    if (info && info->si_code <= 0) ::raise(signal);
}

bool ignored_from_the_start(int signal) {
    struct sigaction was {};
    return sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN;
}

// Still at its default: no one else (a sanitizer, a profiler) handles it.
bool at_its_default(int signal) {
    struct sigaction was {};
    return sigaction(signal, nullptr, &was) == 0 && !(was.sa_flags & SA_SIGINFO) &&
           was.sa_handler == SIG_DFL;
}

}  // namespace

void catch_stop_signals() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    make_semaphore();
    struct sigaction act {};
    act.sa_sigaction = on_stop_signal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_SIGINFO | SA_RESTART;  // a write or a wait in progress goes on
    for (const int signal : stop_signals)
        if (!ignored_from_the_start(signal)) sigaction(signal, &act, nullptr);

    struct sigaction deadly {};
    deadly.sa_sigaction = on_deadly_signal;
    sigemptyset(&deadly.sa_mask);
    deadly.sa_flags = SA_SIGINFO | SA_NODEFER;
    const auto take = [&](int signal) {
        if (at_its_default(signal)) sigaction(signal, &deadly, nullptr);
    };
    for (const int signal : deadly_signals) take(signal);
    // The C library keeps its own real-time signals below SIGRTMIN.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) take(signal);
}

int stop_signal() { return first_signal; }

int await_stop_signal() {
    make_semaphore();
    while (sem_wait(&signal_came) != 0 && errno == EINTR) {
    }
    return first_signal;
}

void wake_stop_signal_waiter() {
    make_semaphore();
    sem_post(&signal_came);
}

void end_by_signal(int signal) {
    std::fflush(stderr);
    die_by(signal);
    ::_exit(128 + signal);  // not reached
}

}  // namespace host
