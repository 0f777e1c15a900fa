// Video recordings of whole runs, made by bbs-intro as a user makes them and read back
// with ffprobe; the frames they must hold come from the same run on the emulated PC here.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "intro/intro.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/timing.h"

namespace {

namespace fs = std::filesystem;
using emu::picoseconds;
constexpr picoseconds ms = std::chrono::milliseconds(1);
constexpr picoseconds s = std::chrono::seconds(1);

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

std::string probe(const fs::path& file, const std::string& what) {
    std::string out = run(std::string(FFPROBE_EXE) + " -v error -select_streams v:0 " + what +
                          " -of default=nw=1:nk=1 '" + file.string() + "'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

fs::path scratch(const std::string& name) {
    const fs::path d =
        fs::temp_directory_path() / ("bbs-intro-record-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
}

// What the monitor showed during `--keys space@8s,esc@60s`: each press held 100 ms, as a
// key script holds it.
struct shown {
    std::uint64_t frames = 0;
    picoseconds first{}, end{};
};

shown the_minute_on_this_pc() {
    shown out;
    emu::machine& m = emu::the_machine();
    m.reset();
    m.set_console(emu::console_target::screen);
    m.set_stdout_sink([](std::string_view) {});
    m.set_frame_sink([&](const emu::frame& f) {
        if (out.frames++ == 0) out.first = f.retrace_ps;
    });
    for (const auto& [key, at] :
         {std::pair{emu::key{0x39, false}, 8 * s}, std::pair{emu::key{0x01, false}, 60 * s}}) {
        m.schedule_key(at, key, true);
        m.schedule_key(at + 100 * ms, key, false);
    }
    EXPECT_EQ(intro::main(), 0);
    out.end = m.now();
    m.set_frame_sink(nullptr);
    return out;
}

TEST(record, a_minute_of_mp4_holds_every_frame_for_the_time_it_was_shown) {
    const shown expected = the_minute_on_this_pc();
    const double frame_s = 1796.0 / 125'875;

    const fs::path dir = scratch("minute");
    const fs::path file = dir / "run.mp4";
    ASSERT_EQ(std::system((std::string(BBS_INTRO_EXE) +
                           " --headless --console screen --keys space@8s,esc@60s --record '" +
                           file.string() + "' >/dev/null")
                              .c_str()),
              0);
    EXPECT_EQ(probe(file, "-count_frames -show_entries stream=nb_read_frames"),
              std::to_string(expected.frames));
    const double duration = std::stod(probe(file, "-show_entries stream=duration"));
    EXPECT_NEAR(duration, double((expected.end - expected.first).count()) * 1e-12, frame_s);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"run.mp4"});
    fs::remove_all(dir);
}

// A signal finishes the recording, as it finishes a GIF: the frames up to it, in place and
// playable, nothing else left, and the process ends as the signal would have ended it.
// SIGKILL leaves nothing at all.
TEST(record, a_signal_finishes_the_video_and_sigkill_leaves_nothing) {
    const struct {
        int sig;
        const char* name;
    } cases[] = {
        {SIGTERM, "run.mp4"}, {SIGINT, "run.mkv"}, {SIGHUP, "run.webm"}, {SIGKILL, "run.mp4"}};
    for (const auto& c : cases) {
        const fs::path dir = scratch("signal");
        const fs::path marks = scratch("marks");
        const fs::path file = dir / c.name;
        const fs::path mark = marks / "going.png";
        const std::string shot = "0.5s=" + mark.string();
        const pid_t child = fork();
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
            execl(BBS_INTRO_EXE, BBS_INTRO_EXE, "--headless", "--keys", "", "--until", "1000s",
                  "--record", file.c_str(), "--screenshot", shot.c_str(), nullptr);
            _exit(127);
        }
        // Signal once the run is half a second in.
        for (int i = 0; i < 400 && !fs::exists(mark); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(fs::exists(mark)) << c.name << ": the run never got going";
        kill(child, c.sig);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << c.name << " " << status;
        if (c.sig == SIGKILL) {
            EXPECT_TRUE(names_in(dir).empty()) << c.name;
        } else {
            EXPECT_EQ(names_in(dir), std::vector<std::string>{c.name});
            const std::string frames =
                probe(file, "-count_frames -show_entries stream=nb_read_frames");
            EXPECT_GT(std::atoi(frames.c_str()), 30) << c.name << ": " << frames;
        }
        fs::remove_all(dir);
        fs::remove_all(marks);
    }
}

// When the frame numbered N completed on this PC (its retrace), with no keys.
picoseconds retrace_of_frame(std::uint64_t n) {
    emu::machine& m = emu::the_machine();
    m.reset();
    m.set_console(emu::console_target::screen);
    m.set_stdout_sink([](std::string_view) {});
    picoseconds at{-1};
    m.set_frame_sink([&](const emu::frame& f) {
        if (f.number == n) {
            at = f.retrace_ps;
            m.request_stop();
        }
    });
    (void)m.run(intro::main);
    m.set_frame_sink(nullptr);
    return at;
}

// A run that stops on a frame boundary, at --until fN or just after a frame came, still
// shows its last frame for a whole refresh: 21 frames last 21 frame periods in every format
// (a GIF in whole hundredths, its last delay no shorter than the others may be).
TEST(record, a_run_that_ends_on_a_frame_keeps_it_for_a_whole_refresh) {
    const double frame_s = double(emu::timing::mode_13h.frame_period().count()) * 1e-12;
    const picoseconds first = retrace_of_frame(0), last = retrace_of_frame(20);
    ASSERT_GE(first.count(), 0);
    const double want_s = double((last - first).count()) * 1e-12 + frame_s;
    // A microsecond after the frame's retrace, in milliseconds to the nanosecond.
    const std::int64_t after_ns = (last.count() + 1'000'000) / 1000;
    char just_after[32];
    std::snprintf(just_after, sizeof just_after, "%lld.%06lldms", (long long)(after_ns / 1'000'000),
                  (long long)(after_ns % 1'000'000));
    const fs::path dir = scratch("boundary");
    for (const char* name : {"run.mp4", "run.mkv", "run.webm", "run.gif"}) {
        for (const std::string& until : {std::string("f20"), std::string(just_after)}) {
            const fs::path file = dir / name;
            ASSERT_EQ(std::system((std::string(BBS_INTRO_EXE) + " --headless --keys '' --until " +
                                   until + " --record '" + file.string() + "' >/dev/null")
                                      .c_str()),
                      0);
            // As a player takes it: ffprobe shows a GIF delay under 2/100 s as 1/10 s.
            const double duration = std::stod(run(std::string(FFPROBE_EXE) +
                                                  " -v error -show_entries format=duration"
                                                  " -of default=nw=1:nk=1 '" +
                                                  file.string() + "'"));
            const double slack = std::string(name).ends_with(".gif") ? 0.015 : 0.001;
            EXPECT_NEAR(duration, want_s, slack) << name << " --until " << until;
            if (!std::string(name).ends_with(".gif")) {
                EXPECT_EQ(probe(file, "-count_frames -show_entries stream=nb_read_frames"), "21")
                    << name << " --until " << until;
            }
            fs::remove(file);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
