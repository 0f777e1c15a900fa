// The capture between the machine and the files: what each frame owes, the writer thread
// behind a bounded queue, and the account of every output when the run ends. Frames are
// mode 13h pictures made here, so no font or machine is needed.
#include "host/capture/capture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "host/capture/file_calls.h"
#include "platform/emulated/timing.h"
#include "tests/host/capture/faulty_files.h"
#include "tests/host/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using emu::picoseconds;
using host_test::read_file;
using host_test::scratch_dir;

// 800 dots by 449 lines at 25.175 MHz come to about 14.268 ms, or 70 frames a second. Multiplying
// before dividing keeps the fraction that an integer division first would lose.
constexpr picoseconds frame_ps = 800 * 449 * emu::timing::second / 25'175'000;

// Frame n: its own pattern, complete at (n + 1) frame times.
emu::frame frame(std::uint64_t n) {
    emu::frame f;
    f.number = n;
    f.mode = pc::mode_graphics_320x200;
    f.dots_per_line = 800;
    f.start_ps = std::int64_t(n) * frame_ps;
    f.retrace_ps = f.start_ps + frame_ps - picoseconds(1);
    f.memory.resize(64000);
    for (std::size_t i = 0; i < f.memory.size(); ++i)
        f.memory[i] = std::uint8_t(i * 7 + n * 31 + (i >> 9));
    for (std::size_t i = 0; i < f.palette.size(); ++i) f.palette[i] = std::uint8_t((i * 5) & 63);
    return f;
}

// The first byte of the picture a PNG holds, which tells the frames apart (or -1).
int first_pixel_of(const std::string& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return -1;
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return -1;
    return png.width == 320 && png.height == 200 ? rgb[0] : -1;
}

// The red that pixel 0 should have in the file: the palette holds six bits, widened to eight by
// repeating the top two below. 63 becomes 252 | 3 = 255, and 17 becomes 68 | 1 = 69.
int first_pixel_of(const emu::frame& f) {
    const std::uint8_t index = f.memory[0];
    return (f.palette[3 * index] & 63) << 2 | (f.palette[3 * index] & 63) >> 4;
}

struct capture_test : ::testing::Test {
    scratch_dir dir;
    monitor::font glyphs;
    host::options o;
    std::string frame_path(std::uint64_t n) const { return host::frame_file(dir.path("out"), n); }
};

TEST_F(capture_test, screenshots_are_the_frames_on_the_screen_and_later_ones_are_not_made) {
    // Frame n is on the screen from (n + 1) frame times until the next one is complete, so 1.5
    // frame times falls on frame 0. The third is due 10 ps after frame 4 completes, when no later
    // frame will come, which leaves it to finish(). The last two lie past the end of a run of
    // about 71 ms.
    o.screenshots = {
        {host::time_spec::at_time(frame_ps * 3 / 2), dir.path("half.png")},  // frame 0 is up
        {host::time_spec::at_frame(2), dir.path("f2.png")},                  // that frame
        {host::time_spec::at_time(5 * frame_ps + picoseconds(10)),
         dir.path("end.png")},  // due at the end
        {host::time_spec::at_frame(99), dir.path("f99.png")},
        {host::time_spec::at_time(10 * emu::timing::second), dir.path("ten.png")},
    };
    host::capture c(o, &glyphs);
    ASSERT_EQ(c.error(), "");
    for (std::uint64_t n = 0; n < 5; ++n) c.on_frame(frame(n));
    const host::capture::outcome out = c.finish(5 * frame_ps + picoseconds(20));
    EXPECT_EQ(out.errors, std::vector<std::string>{});
    EXPECT_EQ(out.not_made, (std::vector<std::string>{"--screenshot f99=" + dir.path("f99.png"),
                                                      "--screenshot 10s=" + dir.path("ten.png")}));
    EXPECT_EQ(first_pixel_of(dir.path("half.png")), first_pixel_of(frame(0)));
    EXPECT_EQ(first_pixel_of(dir.path("f2.png")), first_pixel_of(frame(2)));
    EXPECT_EQ(first_pixel_of(dir.path("end.png")), first_pixel_of(frame(4)));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"end.png", "f2.png", "half.png"}));
}

// Frames under a full disk and a failing one: whichever call fails, the frames before are
// whole, the one that failed is as it was, none after it is written, and one line says so.
TEST_F(capture_test, frames_under_every_fault) {
    o.frames_dir = dir.path("out");
    o.overwrite = true;
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    // Removing the directory first clears the frames that the previous run got written, which
    // would otherwise be taken for this run's.
    const auto prepare = [&] {
        fs::remove_all(dir.path("out"));
        fs::create_directory(dir.path("out"));
        dir.write("out/frame-000002.png", old);  // an earlier run's, to be replaced
    };
    for (const int error : {ENOSPC, EIO}) {
        const auto output = [&]() -> std::string {
            host::capture c(o, &glyphs);
            for (std::uint64_t n = 0; n < 5; ++n) c.on_frame(frame(n));
            const host::capture::outcome out = c.finish(5 * frame_ps);
            EXPECT_LE(out.errors.size(), 1u);
            EXPECT_EQ(c.failed(), !out.errors.empty());
            return out.errors.empty() ? "" : out.errors[0];
        };
        host_test::every_fault(
            error, true, prepare, output, [&](const std::string& call, const std::string& result) {
                // 5 means that no frame's message matched. The whole message is compared, so it
                // tells which frame failed; the files are then judged by that number.
                std::uint64_t failed_at = 5;
                for (std::uint64_t n = 0; n < 5; ++n)
                    if (result == "cannot write " + frame_path(n) + ": " + std::strerror(error))
                        failed_at = n;
                ASSERT_LT(failed_at, 5u) << call << ": " << result;
                std::vector<std::string> names;
                // Frames before the failure must hold their new pictures. From there on just the
                // earlier run's frame 2 may exist: a failure at frame 1 leaves frames 0 and 2, the
                // latter still old, while one at frame 3 leaves 0, 1 and a new 2.
                for (std::uint64_t n = 0; n < 5; ++n) {
                    if (n < failed_at) {
                        EXPECT_EQ(first_pixel_of(frame_path(n)), first_pixel_of(frame(n))) << call;
                        names.push_back(fs::path(frame_path(n)).filename());
                    } else if (n == 2) {
                        EXPECT_EQ(read_file(frame_path(n)), old) << call;
                        names.push_back("frame-000002.png");
                    }
                }
                std::vector<std::string> have;
                for (const auto& e : fs::directory_iterator(dir.path("out")))
                    have.push_back(e.path().filename());
                std::sort(have.begin(), have.end());
                EXPECT_EQ(have, names) << call;
            });
    }
}

TEST_F(capture_test, every_output_that_fails_is_reported) {
    o.screenshots = {{host::time_spec::at_time(frame_ps / 2), dir.path("a.png")},
                     {host::time_spec::at_frame(3), dir.path("b.png")}};
    o.frames_dir = dir.path("out");
    o.record_path = dir.path("run.gif");
    // Static, since use_file_calls() is handed a pointer to it and the capture calls through it
    // later. Lambdas that capture nothing turn into the plain function pointers the table needs.
    static const host::file_calls full_disk = [] {
        host::file_calls c = host::system_file_calls();
        c.write = [](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        return c;
    }();
    host::use_file_calls(&full_disk);
    host::capture::outcome out;
    {
        host::capture c(o, &glyphs);
        for (std::uint64_t n = 0; n < 6; ++n) c.on_frame(frame(n));
        out = c.finish(6 * frame_ps);
    }
    host::use_file_calls(nullptr);
    std::sort(out.errors.begin(), out.errors.end());
    const std::string full = std::string(": ") + std::strerror(ENOSPC);
    // Six frames were offered but the frames have one line, for frame 0: after its first failure
    // that output stops. The paths sort as a.png, b.png, out and run.gif.
    EXPECT_EQ(out.errors, (std::vector<std::string>{
                              "cannot write " + dir.path("a.png") + full,
                              "cannot write " + dir.path("b.png") + full,
                              "cannot write " + frame_path(0) + full,
                              "cannot write " + dir.path("run.gif") + full,
                          }));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out"});
    EXPECT_TRUE(fs::is_empty(dir.path("out")));
}

// The first error is known while the run goes on, not only at its end.
TEST_F(capture_test, a_failed_output_is_known_at_once) {
    o.frames_dir = dir.path("out");
    // Call 0 is the open. Declared before the capture, the faults stay installed until after the
    // capture is destroyed.
    host_test::faulty_files faults(1, ENOSPC);  // the first frame's first write
    host::capture c(o, &glyphs);
    c.on_frame(frame(0));
    // The writer thread meets the error in its own time, so this polls for up to 2000 x 5 ms = 10
    // s and stops as soon as it shows.
    for (int i = 0; i < 2000 && !c.failed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(c.failed());
    EXPECT_EQ(c.finish(frame_ps).errors.size(), 1u);
}

// A disk that takes its time holds up the writer thread only: the frames keep coming
// until the queue is full, and every one is written once the disk goes on.
TEST_F(capture_test, a_slow_disk_delays_the_writer_not_the_frames) {
    struct gate {
        std::mutex lock;
        std::condition_variable changed;
        bool open = false;
        int waiting = 0;  // writes held at the gate
    };
    static gate disk;
    static const host::file_calls slow = [] {
        host::file_calls c = host::system_file_calls();
        c.write = [](int fd, const void* data, size_t size) {
            std::unique_lock<std::mutex> hold(disk.lock);
            ++disk.waiting;
            disk.changed.notify_all();
            disk.changed.wait(hold, [] { return disk.open; });
            return host::system_file_calls().write(fd, data, size);
        };
        return c;
    }();
    const auto open_the_disk = [] {
        std::lock_guard<std::mutex> hold(disk.lock);
        disk.open = true;
        disk.changed.notify_all();
    };
    // The writer gets there in its own time: waited for, not assumed.
    const auto writer_reaches_the_disk = [] {
        std::unique_lock<std::mutex> hold(disk.lock);
        return disk.changed.wait_for(hold, std::chrono::seconds(60),
                                     [] { return disk.waiting > 0; });
    };

    o.frames_dir = dir.path("out");
    o.record_path = dir.path("run.gif");
    host::use_file_calls(&slow);
    {
        host::capture c(o, &glyphs);
        const std::uint64_t frames = host::capture::queue_limit;
        std::future<void> shown = std::async(std::launch::async, [&] {
            for (std::uint64_t n = 0; n < frames; ++n) c.on_frame(frame(n));
        });
        const bool kept_up = shown.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(kept_up) << "the frames waited for the disk";
        EXPECT_TRUE(writer_reaches_the_disk()) << "the writer never wrote";
        EXPECT_FALSE(fs::exists(frame_path(0))) << "nothing could have been written yet";
        open_the_disk();
        shown.wait();
        const host::capture::outcome out = c.finish(std::int64_t(frames) * frame_ps);
        EXPECT_TRUE(out.ok());
        for (std::uint64_t n = 0; n < frames; n += 31)
            EXPECT_EQ(first_pixel_of(frame_path(n)), first_pixel_of(frame(n))) << n;
        EXPECT_TRUE(fs::exists(frame_path(frames - 1)));
        EXPECT_TRUE(fs::exists(dir.path("run.gif")));
    }
    host::use_file_calls(nullptr);
}

}  // namespace
