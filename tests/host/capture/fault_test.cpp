// Every output under a full disk and a failing one: each system call that writes, in turn,
// fails with ENOSPC or EIO. Whatever call fails, the output must say so naming its path and
// the system's reason, the old file must be as it was, and nothing else may be left.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "host/capture/gif_writer.h"
#include "host/capture/png_writer.h"
#include "host/capture/video_writer.h"
#include "tests/host/capture/faulty_files.h"
#include "tests/host/scratch_dir.h"

namespace {

using bytes = std::vector<std::uint8_t>;
using host_test::read_file;
using host_test::scratch_dir;

// Pixels that compress badly, so that a file takes several writes.
monitor::image noise(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    monitor::image img{w, h, bytes(std::size_t(w) * h * 3)};
    for (std::uint8_t& b : img.rgb) {
        seed = seed * 1103515245u + 12345u;
        b = std::uint8_t(seed >> 24);
    }
    return img;
}

std::string write_png(const std::string& path) {
    return host::write_png(noise(96, 64, 7), path).error;
}

// Five pictures of many colours (local tables, some quantized) and a long still.
std::string write_gif(const std::string& path) {
    host::gif_writer w;
    host::gif_options small;
    small.width = 96;
    small.height = 64;
    if (std::string e = w.open(path, small); !e.empty()) return e;
    for (int i = 0; i < 5; ++i)
        w.add_frame(noise(48, 32, std::uint32_t(i)), i * std::chrono::milliseconds(50));
    return w.finish(std::chrono::seconds(1'000'000));
}

// A few frames of video (the extension picks the kind: each muxes and seeks differently).
std::string write_video(const std::string& path) {
    host::video_writer w;
    if (std::string e = w.open(path, {64, 40}); !e.empty()) return e;
    constexpr emu::picoseconds frame{14'268'000'000};
    for (int i = 0; i < 4; ++i) w.add_frame(noise(64, 40, std::uint32_t(i)), i * frame);
    return w.finish(4 * frame);
}

struct output_case {
    const char* name;
    const char* file;
    std::string (*write)(const std::string& path);
};

const output_case outputs[] = {
    {"png", "shot.png", write_png},  {"gif", "run.gif", write_gif},
    {"mp4", "run.mp4", write_video}, {"webm", "run.webm", write_video},
    {"mkv", "run.mkv", write_video},
};

void every_fault_keeps_the_old_file(const output_case& out, bool old_file, bool unnamed) {
    for (const int error : {ENOSPC, EIO}) {
        scratch_dir dir;
        const std::string path = dir.path(out.file);
        const bytes old = {'o', 'l', 'd'};
        const std::vector<std::string> before =
            old_file ? std::vector<std::string>{out.file} : std::vector<std::string>{};
        const auto prepare = [&] {
            std::remove(path.c_str());
            if (old_file) dir.write(out.file, old);
        };
        const int calls = host_test::every_fault(
            error, unnamed, prepare, [&] { return out.write(path); },
            [&](const std::string& call, const std::string& result) {
                const std::string where = std::string(out.name) + ", " + call + ": ";
                EXPECT_EQ(result, "cannot write " + path + ": " + std::strerror(error)) << where;
                EXPECT_EQ(dir.names(), before) << where << "something left behind";
                if (old_file) {
                    EXPECT_EQ(read_file(path), old) << where << "old file changed";
                }
            });
        EXPECT_GE(calls, 4) << out.name << ": too few calls to test much";
    }
}

class fault_test : public ::testing::TestWithParam<bool> {};

TEST_P(fault_test, a_new_output_that_fails_anywhere_leaves_nothing) {
    for (const output_case& out : outputs) every_fault_keeps_the_old_file(out, false, GetParam());
}

TEST_P(fault_test, a_replacement_that_fails_anywhere_keeps_the_old_file) {
    for (const output_case& out : outputs) every_fault_keeps_the_old_file(out, true, GetParam());
}

INSTANTIATE_TEST_SUITE_P(files, fault_test, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "unnamed" : "hidden"; });

}  // namespace
