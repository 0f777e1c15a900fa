// Recordings read back with FFmpeg's own tools, as a player would read them.
#include "host/capture/video_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture/file_calls.h"
#include "platform/emulated/timing.h"
#include "tests/host/scratch_dir.h"

namespace {

using emu::picoseconds;
using host_test::scratch_dir;
namespace timing = emu::timing;

// A mode 13h frame: 359,200 dots at 25.175 MHz.
constexpr picoseconds frame_ps = 800 * 449 * timing::second / 25'175'000;

// Returns what the command wrote to standard output, or an empty string if it could not be
// started. The exit status is not looked at, so a tool that fails shows up as missing frames or
// lines in the caller's checks.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[1 << 16];
    // Appends by count, not as a C string, because raw video is full of zero bytes.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

// Every frame of the file as packed RGB, in order.
std::vector<std::string> decode_rgb(const std::string& path, std::uint32_t w, std::uint32_t h) {
    // Passthrough keeps FFmpeg from repeating or dropping frames to even out the rate, so the
    // count and order are those stored in the file. The quotes keep a path with spaces in one
    // piece, and the final dash sends the pixels to standard output.
    const std::string bytes = run(std::string(FFMPEG_EXE) + " -v error -i '" + path +
                                  "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -");
    std::vector<std::string> frames;
    const std::size_t size = std::size_t(w) * h * 3;
    // Cuts whole frames only; a remainder is left out of the result and reported by the modulo
    // check below.
    for (std::size_t at = 0; at + size <= bytes.size(); at += size)
        frames.push_back(bytes.substr(at, size));
    EXPECT_EQ(bytes.size() % size, 0u) << path;
    return frames;
}

// One line per frame: its presentation time in seconds.
std::vector<double> frame_times(const std::string& path) {
    // With csv=p=0 ffprobe leaves out the section name, so a line starts with the number itself
    // and strtod can read it.
    std::istringstream in(run(std::string(FFPROBE_EXE) +
                              " -v error -select_streams v:0 -show_entries frame=pts_time"
                              " -of csv=p=0 '" +
                              path + "'"));
    std::vector<double> times;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) times.push_back(std::strtod(line.c_str(), nullptr));
    return times;
}

std::string probe(const std::string& path, const std::string& entries) {
    // nw=1 drops the section wrappers and leaves key=value lines. The trailing newlines are
    // trimmed so that callers can compare with a plain literal.
    std::string out =
        run(std::string(FFPROBE_EXE) + " -v error -select_streams v:0 -show_entries " + entries +
            " -of default=nw=1 '" + path + "'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Every pixel its own colour, different in every frame.
monitor::image noise(std::uint32_t w, std::uint32_t h, unsigned seed) {
    monitor::image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    // Seeding on each call makes the picture depend on the seed and size alone, so asking again
    // with the same seed gives the same frame.
    std::srand(seed);
    for (auto& b : img.rgb) b = std::uint8_t(std::rand());
    return img;
}

// Puts the pixels in the type decode_rgb returns, so the two compare directly.
std::string as_bytes(const monitor::image& img) { return {img.rgb.begin(), img.rgb.end()}; }

TEST(video_writer, lossless_mkv_decodes_to_exactly_the_frames_written) {
    // An odd size too: lossless RGB keeps it as it is.
    for (const auto& [w, h] : {std::pair{640u, 400u}, std::pair{321u, 203u}}) {
        scratch_dir dir;
        const std::string path = dir.path("exact.mkv");
        host::video_writer v;
        ASSERT_EQ(v.open(path, {w, h}), "");
        std::vector<monitor::image> sent;
        for (unsigned i = 0; i < 12; ++i) {
            // i / 3 gives seeds 0 to 3, each for three frames running.
            sent.push_back(noise(w, h, i / 3));  // repeats as well as changes
            v.add_frame(sent.back(), std::int64_t(i) * frame_ps);
        }
        // finish takes the moment the last frame stops showing: frame 11 starts at 11 * frame_ps
        // and ends at 12 * frame_ps.
        ASSERT_EQ(v.finish(12 * frame_ps), "");
        const std::vector<std::string> got = decode_rgb(path, w, h);
        // Must hold before the loop, which indexes both lists by the same i.
        ASSERT_EQ(got.size(), sent.size());
        // EXPECT_TRUE on the comparison, as EXPECT_EQ would print both frames on a mismatch,
        // 768,000 bytes each at 640x400.
        for (std::size_t i = 0; i < sent.size(); ++i)
            EXPECT_TRUE(got[i] == as_bytes(sent[i])) << "frame " << i << " at " << w << "x" << h;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"exact.mkv"});
    }
}

TEST(video_writer, frames_of_another_size_are_sampled_to_the_output_size) {
    scratch_dir dir;
    const std::string path = dir.path("doubled.mkv");
    host::video_writer v;
    ASSERT_EQ(v.open(path, {640, 400}), "");
    const monitor::image small = noise(320, 200, 7);
    v.add_frame(small, picoseconds(0));
    ASSERT_EQ(v.finish(frame_ps), "");
    const std::vector<std::string> got = decode_rgb(path, 640, 400);
    ASSERT_EQ(got.size(), 1u);
    // Mismatches are counted and checked once, so a wrong scaler gives one failure and not
    // hundreds of thousands.
    std::size_t wrong = 0;
    // Each source pixel must fill a 2 by 2 block: output (5, 3) comes from source (2, 1). The
    // source byte is cast to char because the decoded string holds char, which may be signed; 200
    // would otherwise be compared with -56.
    for (std::uint32_t y = 0; y < 400; ++y)
        for (std::uint32_t x = 0; x < 640; ++x)
            for (int c = 0; c < 3; ++c)
                wrong += got[0][3 * (640 * y + x) + c] !=
                         char(small.rgb[3 * (320 * (y / 2) + x / 2) + c]);
    EXPECT_EQ(wrong, 0u);
}

// 60 s of frames at the graphics mode's rate: every timestamp is the frame's own time,
// to the container's precision, to the very last (no drift). MP4 keeps ticks in which
// these frames are exact; WebM and Matroska keep milliseconds.
TEST(video_writer, timestamps_stay_on_the_emulated_clock_for_a_minute) {
    // The allowed error is half a tick of each container. A frame is 359,200 / 25,175,000 s, which
    // is exactly 1796 ticks of 1/125,875 s in MP4; the other two round to the nearest millisecond.
    struct {
        const char* name;
        double precision_s;
    } cases[] = {{"t.mp4", 0.5 / 125'875}, {"t.webm", 0.0005}, {"t.mkv", 0.0005}};
    for (const auto& c : cases) {
        scratch_dir dir;
        const std::string path = dir.path(c.name);
        host::video_writer v;
        ASSERT_EQ(v.open(path, {32, 20}), "") << c.name;
        const picoseconds start = std::chrono::milliseconds(123);  // frames need not start at 0
        const int frames = 4206;                                   // 60.01 s
        for (int i = 0; i < frames; ++i)
            v.add_frame(noise(32, 20, unsigned(i % 5)), start + i * frame_ps);
        // Carries the same 123 ms offset as the frames, since finish takes a moment on the frames'
        // clock and not a length.
        const picoseconds end = start + frames * frame_ps;
        ASSERT_EQ(v.finish(end), "") << c.name;

        const std::vector<double> times = frame_times(path);
        ASSERT_EQ(times.size(), std::size_t(frames)) << c.name;
        double worst = 0;
        // The expected time is i * frame_ps without start, so the writer must count from its first
        // frame. frame_ps is cut to whole picoseconds, which adds up to less than 4206 ps over the
        // run, far below the tolerance.
        for (int i = 0; i < frames; ++i)
            worst = std::max(
                worst, std::abs(times[std::size_t(i)] - double((i * frame_ps).count()) * 1e-12));
        // The extra microsecond allows for the six decimals ffprobe prints.
        EXPECT_LE(worst, c.precision_s + 1e-6) << c.name;
        // The last frame lasts until the end.
        const double length = std::stod(probe(path, "format=duration").substr(9));
        // substr(9) above removed "duration=". A file ending when its last frame starts would be
        // about 14 ms short, well outside this 1.5 ms.
        EXPECT_NEAR(length, double((end - start).count()) * 1e-12, 0.0015) << c.name;
    }
}

TEST(video_writer, four_two_zero_pads_an_odd_size_to_even) {
    // 4:2:0 stores one colour sample for each 2 by 2 block of pixels, so both sides must be even:
    // 321x201 grows to 322x202 in MP4 and WebM. Matroska holds RGB here and keeps the odd size.
    struct {
        const char* name;
        const char* size;
    } cases[] = {{"odd.mp4", "width=322\nheight=202"},
                 {"odd.webm", "width=322\nheight=202"},
                 {"odd.mkv", "width=321\nheight=201"}};
    for (const auto& c : cases) {
        scratch_dir dir;
        host::video_writer v;
        ASSERT_EQ(v.open(dir.path(c.name), {321, 201}), "");
        v.add_frame(noise(321, 201, 1), picoseconds(0));
        ASSERT_EQ(v.finish(frame_ps), "");
        EXPECT_EQ(probe(dir.path(c.name), "stream=width,height"), c.size);
    }
}

// The boxes of an MP4 file's top level, in order.
std::vector<std::string> top_boxes(const std::string& path) {
    const std::vector<std::uint8_t> d = host_test::read_file(path);
    std::vector<std::string> boxes;
    for (std::size_t at = 0; at + 8 <= d.size();) {
        const std::uint64_t size =
            std::uint64_t(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
        boxes.emplace_back(reinterpret_cast<const char*>(&d[at + 4]), 4);
        if (size < 8) break;
        at += size;
    }
    return boxes;
}

TEST(video_writer, players_are_told_the_pixel_shape_and_the_colours) {
    scratch_dir dir;
    host::video_writer v;
    ASSERT_EQ(v.open(dir.path("a.mp4"), {640, 400, 5, 6}), "");
    v.add_frame(noise(640, 400, 1), picoseconds(0));
    ASSERT_EQ(v.finish(frame_ps), "");
    EXPECT_EQ(probe(dir.path("a.mp4"),
                    "stream=codec_name,profile,pix_fmt,display_aspect_ratio,color_space,"
                    "color_range,color_transfer,color_primaries"),
              "codec_name=h264\nprofile=High\ndisplay_aspect_ratio=4:3\npix_fmt=yuv420p\n"
              "color_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709");
    // The index first, so that a player can start before the whole file is there.
    EXPECT_EQ(top_boxes(dir.path("a.mp4")),
              (std::vector<std::string>{"ftyp", "moov", "free", "mdat"}));
    // Each frame at its own time, the stream still names the VGA's rate, which Matroska
    // keeps as its default frame duration (70.09 a second).
    ASSERT_EQ(v.open(dir.path("b.mkv"), {320, 200}), "");
    v.add_frame(noise(320, 200, 1), picoseconds(0));
    ASSERT_EQ(v.finish(frame_ps), "");
    EXPECT_EQ(probe(dir.path("b.mkv"), "stream=avg_frame_rate"), "avg_frame_rate=23549/336");
}

// Flat patches of VGA colours come back as they went in, as a player that reads the
// stream's colour tags shows them: a conversion on another matrix or range than the tags
// say is off by 10 to 40 levels in these colours.
TEST(video_writer, colours_come_back_as_the_vga_showed_them) {
    constexpr std::uint8_t colours[][3] = {
        {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x00}, {0xAA, 0x55, 0x00},
        {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
        {0x00, 0x00, 0x00}, {0xE0, 0xB0, 0x30}, {0xFC, 0x20, 0x20}, {0x55, 0x55, 0x55},
    };
    constexpr std::uint32_t w = 256, h = 192, patch = 64;  // 4 x 3 patches
    monitor::image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            std::memcpy(&img.rgb[3 * (std::size_t(y) * w + x)], colours[y / patch * 4 + x / patch],
                        3);
    for (const char* name : {"c.mp4", "c.webm"}) {
        scratch_dir dir;
        host::video_writer v;
        ASSERT_EQ(v.open(dir.path(name), {w, h}), "") << name;
        v.add_frame(img, picoseconds(0));
        ASSERT_EQ(v.finish(frame_ps), "") << name;
        const std::vector<std::string> got = decode_rgb(dir.path(name), w, h);
        ASSERT_EQ(got.size(), 1u) << name;
        for (std::size_t i = 0; i < std::size(colours); ++i) {
            const std::size_t x = i % 4 * patch + patch / 2, y = i / 4 * patch + patch / 2;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(std::uint8_t(got[0][3 * (y * w + x) + std::size_t(c)]), colours[i][c],
                            3)
                    << name << ": patch " << i << " channel " << c;
        }
    }
}

// At a standard rate, each frame of the file is the one on the screen at its tick: here
// frame i shows the number i, arriving at the monitor's 70.09 Hz.
TEST(video_writer, a_standard_rate_takes_the_frame_on_the_screen_at_each_tick) {
    for (const int rate : {60, 50, 30}) {
        scratch_dir dir;
        const std::string path = dir.path("rate.mkv");
        host::video_options o{8, 8};
        o.rate = rate;
        host::video_writer v;
        ASSERT_EQ(v.open(path, o), "");
        const picoseconds start = std::chrono::milliseconds(40);
        const int frames = 141;  // 2.01 s
        for (int i = 0; i < frames; ++i)
            v.add_frame(monitor::image{8, 8, std::vector<std::uint8_t>(8 * 8 * 3, std::uint8_t(i))},
                        start + i * frame_ps);
        const picoseconds end = start + frames * frame_ps;
        ASSERT_EQ(v.finish(end), "");
        const std::vector<std::string> got = decode_rgb(path, 8, 8);
        // Ticks at start + k / rate, up to the end.
        const double length_s = double((end - start).count()) * 1e-12;
        ASSERT_EQ(got.size(), std::size_t(std::ceil(length_s * rate))) << rate;
        for (std::size_t k = 0; k < got.size(); ++k) {
            const auto on_screen = std::uint8_t(std::int64_t(k) * timing::second / rate / frame_ps);
            EXPECT_EQ(std::uint8_t(got[k][0]), on_screen) << rate << " Hz, frame " << k;
        }
        const std::vector<double> times = frame_times(path);
        ASSERT_EQ(times.size(), got.size());
        EXPECT_NEAR(times.back(), double(got.size() - 1) / rate, 0.0006) << rate;
        EXPECT_NEAR(std::stod(probe(path, "format=duration").substr(9)), double(got.size()) / rate,
                    0.0015)
            << rate;
    }
}

// The MP4's second pass reads back what it wrote: a read that fails there would end the
// file short without a word from the muxer.
TEST(video_writer, a_failed_read_while_moving_the_index_leaves_nothing) {
    static host::file_calls failing_reads = host::system_file_calls();
    failing_reads.read = [](int, void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    scratch_dir dir;
    host::video_writer v;
    ASSERT_EQ(v.open(dir.path("a.mp4"), {64, 40}), "");
    for (int i = 0; i < 3; ++i) v.add_frame(noise(64, 40, unsigned(i)), i * frame_ps);
    host::use_file_calls(&failing_reads);
    const std::string error = v.finish(3 * frame_ps);
    host::use_file_calls(nullptr);
    EXPECT_EQ(error, "cannot write " + dir.path("a.mp4") + ": " + std::strerror(EIO));
    EXPECT_TRUE(dir.names().empty());
}

TEST(video_writer, abandoning_or_failing_to_start_leaves_nothing) {
    scratch_dir dir;
    {
        host::video_writer v;
        ASSERT_EQ(v.open(dir.path("gone.webm"), {64, 40}), "");
        // A frame goes in first, so there is a started recording to throw away and not just an
        // opened one.
        v.add_frame(noise(64, 40, 1), picoseconds(0));
        EXPECT_TRUE(v.recording());
        v.abandon();
        EXPECT_FALSE(v.recording());
    }
    {
        // Neither finish nor abandon is called: the destructor alone has to clean up when the
        // scope ends.
        host::video_writer v;  // dropped unfinished
        ASSERT_EQ(v.open(dir.path("dropped.mp4"), {64, 40}), "");
        v.add_frame(noise(64, 40, 1), picoseconds(0));
    }
    {
        host::video_writer v;
        ASSERT_EQ(v.open(dir.path("empty.mkv"), {64, 40}), "");
        EXPECT_NE(v.finish(frame_ps), "");  // no frame: no recording
    }
    // In turn: a directory that does not exist, an extension that is not supported, a width of 0
    // and a pixel shape with a 0 in it.
    const struct {
        std::string path;
        host::video_options options;
    } refused[] = {
        {dir.path("no/such/dir/a.mp4"), {}},
        {dir.path("a.avi"), {}},
        {dir.path("a.mp4"), {0, 400}},
        {dir.path("a.mp4"), {640, 400, 0, 1}},
    };
    for (const auto& r : refused) {
        host::video_writer v;
        EXPECT_NE(v.open(r.path, r.options), "") << r.path;
        EXPECT_FALSE(v.recording());
    }
    // One directory serves all the cases above, so a file left by any of them fails here.
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
