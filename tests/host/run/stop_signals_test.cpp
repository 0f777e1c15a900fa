// Signals that end the process leave nothing of an unfinished output, even where the file
// system cannot make unnamed files and an output lives under a hidden name while it is
// written: a second stop signal, or any other deadly one, removes the hidden names first.
// Each case dies in a child of its own (a death test, forked: it writes in the test's
// directory).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "host/capture/atomic_file.h"
#include "host/run/run_end.h"
#include "tests/host/capture/faulty_files.h"
#include "tests/host/scratch_dir.h"

namespace {

struct dying {
    const char* name;
    std::vector<int> sent;  // in turn
};

bool at_default(int signal) {
    struct sigaction was {};
    return sigaction(signal, nullptr, &was) == 0 && !(was.sa_flags & SA_SIGINFO) &&
           was.sa_handler == SIG_DFL;
}

TEST(stop_signals, a_death_by_any_signal_but_sigkill_leaves_no_hidden_file) {
    const dying cases[] = {
        {"a second SIGINT", {SIGINT, SIGINT}},
        {"SIGTERM then SIGUSR1", {SIGTERM, SIGUSR1}},
        {"a second SIGQUIT", {SIGQUIT, SIGQUIT}},
        {"SIGUSR2 then SIGALRM", {SIGUSR2, SIGALRM}},
        {"SIGHUP then SIGPIPE sent", {SIGHUP, SIGPIPE}},
        {"SIGXFSZ sent twice", {SIGXFSZ, SIGXFSZ}},
        {"SIGABRT", {SIGABRT}},
        {"SIGVTALRM", {SIGVTALRM}},
        {"a real-time signal", {SIGRTMIN + 3}},
        {"SIGSEGV", {SIGSEGV}},  // where no sanitizer has it
    };
    for (const dying& c : cases) {
        if (!at_default(c.sent.back())) continue;
        host_test::scratch_dir dir;
        const std::string kept = dir.write("old.gif", {1, 2, 3});
        const auto run = [&] {
            const host_test::faulty_files no_unnamed_files(-1, 0, /*unnamed=*/false);
            host::catch_stop_signals();
            host::atomic_file fresh, replacing;
            if (!fresh.open(dir.path("new.gif")) || fresh.temp_path().empty()) std::_Exit(3);
            if (!replacing.open(kept) || replacing.temp_path().empty()) std::_Exit(4);
            std::fputs("half a picture", fresh.stream());
            std::fflush(fresh.stream());
            // Sent by another process, as a user sends them (our own SIGPIPE and SIGXFSZ
            // are a write's error).
            const pid_t me = ::getpid();
            if (::fork() == 0) {
                for (const int s : c.sent) {
                    ::kill(me, s);
                    ::usleep(50'000);
                }
                std::_Exit(0);
            }
            for (int i = 0; i < 100; ++i) ::usleep(50'000);
            std::_Exit(5);  // still alive: the test fails
        };
        EXPECT_EXIT(run(), testing::KilledBySignal(c.sent.back()), "") << c.name;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"old.gif"}) << c.name;
        EXPECT_EQ(host_test::read_file(kept), (std::vector<std::uint8_t>{1, 2, 3})) << c.name;
    }
}

// A stop signal the kernel raises for our own write (past the file-size limit) is that
// write's error, not a request to stop.
TEST(stop_signals, the_file_size_limit_fails_the_write_as_a_full_disk_does) {
    host_test::scratch_dir dir;
    const std::string kept = dir.write("run.gif", {1, 2, 3});
    const auto run = [&] {
        host::catch_stop_signals();
        const rlimit small{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) std::_Exit(3);
        const host::write_result r = host::write_file_atomically(kept, [](std::FILE* f) {
            const std::vector<char> big(1 << 16, 'x');
            std::fwrite(big.data(), 1, big.size(), f);
            return std::string();
        });
        std::fprintf(stderr, "[%s] %s\n", r.error.c_str(),
                     host::stop_signal() == SIGXFSZ ? "stopping" : "going on");
        std::_Exit(r.ok() ? 4 : 0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0),
                "\\[cannot write .*/run.gif: File too large\\] going on");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"run.gif"});
    EXPECT_EQ(host_test::read_file(kept), (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
