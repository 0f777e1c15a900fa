// How a run ends: what the user is told for each way, and the frame after a signal. Each
// test runs in a process of its own (a signal, once caught, stays noted).
#include "host/run/run_end.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "host/run/run_setup.h"
#include "platform/emulated/timing.h"
#include "tests/host/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using host::run_end;

TEST(run_end, the_report_names_every_failure_and_what_was_not_made) {
    const emu::picoseconds end = 5 * emu::timing::second + std::chrono::milliseconds(4);
    const host::capture::outcome fine{}, failed{{"cannot write a.png: Input/output error",
                                                 "cannot write run.gif: No space left on device"},
                                                {},
                                                {}};
    const host::capture::outcome unmade{
        {}, {"--screenshot 9s=b.png", "--screenshot f900=c.png"}, {}};
    const struct {
        host::capture::outcome out;
        run_end how;
        int program_status;
        std::string lines;
        int status;
    } cases[] = {
        {fine, run_end::program_returned, 0, "", 0},
        {fine, run_end::window_closed, 0, "", 0},
        {fine, run_end::program_returned, 3, "", 3},
        {unmade, run_end::until, 0,
         "bbs-intro: the run ended at 5.00 s; not made: --screenshot 9s=b.png, --screenshot "
         "f900=c.png\n",
         1},
        {unmade, run_end::window_closed, 0,
         "bbs-intro: the window was closed at 5.00 s; not made: --screenshot 9s=b.png, "
         "--screenshot f900=c.png\n",
         1},
        {failed, run_end::output_failed, 0,
         "bbs-intro: cannot write a.png: Input/output error\n"
         "bbs-intro: cannot write run.gif: No space left on device\n"
         "bbs-intro: stopped at 5.00 s by the error above\n",
         1},
        {fine, run_end::display_lost, 0,
         "bbs-intro: lost the display (the connection to the X server broke) at 5.00 s\n", 1},
    };
    for (const auto& c : cases) {
        const host::run_report r = host::report_run(c.out, c.how, end, c.program_status);
        EXPECT_EQ(r.lines, c.lines) << int(c.how);
        EXPECT_EQ(r.status, c.status) << int(c.how);
    }
}

// The frame that completes after the signal is not the user's: the frames end with the
// one before it, and the run says it was stopped.
TEST(run_end, a_frame_completed_after_a_signal_is_not_written) {
    host_test::scratch_dir dir;
    host::options o;
    o.frames_dir = dir.path("out");
    o.until = host::time_spec::at_frame(40);
    const monitor::font glyphs{};
    host::capture out(o, &glyphs);
    const host::run_result r =
        host::run_intro(o, host::run_kind::windowed, out, [](const emu::frame& f) {
            if (f.number == 5) std::raise(SIGTERM);  // arrives while frame 6 is drawn
            return true;
        });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.status, 128 + SIGTERM);
    EXPECT_EQ(host::how_run_ended(), run_end::signal);
    EXPECT_EQ(host::stop_signal(), SIGTERM);
    EXPECT_TRUE(out.finish(emu::the_machine().now()).ok());
    EXPECT_TRUE(fs::exists(host::frame_file(o.frames_dir, 5)));
    EXPECT_FALSE(fs::exists(host::frame_file(o.frames_dir, 6)));
}

}  // namespace
