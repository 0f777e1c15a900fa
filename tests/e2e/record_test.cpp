// Video recordings of whole runs, made by bbs-intro as a user makes them and read back
// with ffprobe; the frames they must hold come from the same run on the emulated PC here.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// An empty string stands both for a command that could not be started and for one that printed
// nothing. The exit status is not passed on, so callers judge a command by its text alone.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

// The format options leave the bare value with neither key nor section header, and the trailing
// newlines go, so the result can be compared directly with a number turned into text. The single
// quotes keep a path with spaces in one piece for the shell.
std::string probe(const fs::path& file, const std::string& what) {
    std::string out = run(std::string(FFPROBE_EXE) + " -v error -select_streams v:0 " + what +
                          " -of default=nw=1:nk=1 '" + file.string() + "'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The process id keeps test programs running at the same time apart, and the removal clears what
// an earlier process with the same id may have left. The caller removes the directory when done.
fs::path scratch(const std::string& name) {
    const fs::path d =
        fs::temp_directory_path() / ("bbs-intro-record-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// A directory is read in no fixed order, so comparing the result with a literal list works only
// for lists of at most one name.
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

// Runs the intro in this process and takes the two times that bound the video: the retrace of the
// first frame and the machine's clock when the program returned.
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
    // The sink refers to the local result, so it must be taken off the shared machine before this
    // function returns.
    m.set_frame_sink(nullptr);
    return out;
}

TEST(record, a_minute_of_mp4_holds_every_frame_for_the_time_it_was_shown) {
    const shown expected = the_minute_on_this_pc();
    const double frame_s = 1796.0 / 125'875;

    const fs::path dir = scratch("minute");
    const fs::path file = dir / "run.mp4";
    // Small, for speed: what is checked is the timing.
    ASSERT_EQ(std::system((std::string(BBS_INTRO_EXE) +
                           " --headless --console screen --keys space@8s,esc@60s"
                           " --record-size 320x240 --record '" +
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

std::string read_all(const fs::path& file) {
    std::string bytes;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        char buf[1 << 16];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

// The boxes at an MP4 file's top level, in order.
std::vector<std::string> top_boxes(const fs::path& file) {
    const std::string d = read_all(file);
    std::vector<std::string> boxes;
    for (std::size_t at = 0; at + 8 <= d.size();) {
        const auto byte = [&](std::size_t i) { return std::uint64_t(std::uint8_t(d[at + i])); };
        const std::uint64_t size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        boxes.push_back(d.substr(at + 4, 4));
        if (size < 8) break;
        at += size;
    }
    return boxes;
}

// Frame `n` of a video as RGB, as ffmpeg decodes it by the stream's own colour tags.
std::string frame_rgb(const fs::path& file, int n) {
    return run(std::string(FFMPEG_EXE) + " -v error -i '" + file.string() +
               "' -vf 'select=eq(n\\," + std::to_string(n) +
               ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
}

// A default MP4 is what sharing sites ask for: HD, H.264 High, its index at the front.
// Its colours are the lossless MKV's of the same run at the same size: in the flat parts
// of a scene frame (the gold logo, the black sky) within the codec's rounding. Decoded on
// another matrix or range than the tags say, the gold is off by 6 to 14 levels.
TEST(record, a_default_mp4_is_hd_high_with_its_index_first_in_the_vga_colours) {
    const fs::path dir = scratch("hd");
    const fs::path mp4 = dir / "run.mp4", mkv = dir / "run.mkv";
    const std::string run_2s = std::string(BBS_INTRO_EXE) + " --headless --keys '' --until 2s";
    ASSERT_EQ(std::system((run_2s + " --record '" + mp4.string() + "'").c_str()), 0);
    ASSERT_EQ(std::system((run_2s + " --record-size hd --record '" + mkv.string() + "'").c_str()),
              0);
    EXPECT_EQ(probe(mp4, "-show_entries stream=codec_name,profile,width,height"),
              "h264\nHigh\n1440\n1080");
    const std::vector<std::string> boxes = top_boxes(mp4);
    const auto at = [&](const char* box) {
        return std::find(boxes.begin(), boxes.end(), box) - boxes.begin();
    };
    EXPECT_LT(at("moov"), at("mdat")) << "the index after the pictures";
    EXPECT_LT(at("mdat"), std::ptrdiff_t(boxes.size()));

    constexpr std::size_t w = 1440, h = 1080;
    const std::string got = frame_rgb(mp4, 130), shown = frame_rgb(mkv, 130);
    ASSERT_EQ(got.size(), w * h * 3);
    ASSERT_EQ(shown.size(), w * h * 3);
    const auto pixel = [w](const std::string& d, std::size_t x, std::size_t y) {
        return d.substr(3 * (y * w + x), 3);
    };
    int coloured = 0, far_off = 0, black = 0, black_off = 0;
    double off_sum = 0;
    for (std::size_t y = 4; y + 4 < h; y += 3)
        for (std::size_t x = 4; x + 4 < w; x += 3) {
            const std::string c = pixel(shown, x, y);
            bool flat = true;
            for (std::size_t dy : {0, 4, 8})
                for (std::size_t dx : {0, 4, 8})
                    flat = flat && pixel(shown, x + dx - 4, y + dy - 4) == c;
            if (!flat) continue;
            int off = 0;
            const std::string g = pixel(got, x, y);
            for (int i = 0; i < 3; ++i)
                off = std::max(off, std::abs(int(std::uint8_t(g[i])) - int(std::uint8_t(c[i]))));
            if (c == std::string(3, '\0')) {
                ++black;
                black_off += off > 4;  // beside a star, now and then
                continue;
            }
            ++coloured;
            off_sum += off;
            far_off += off > 4;
        }
    ASSERT_GT(coloured, 500) << "too little of the logo to judge";
    EXPECT_LE(off_sum / coloured, 3.0);
    EXPECT_LE(far_off, coloured / 10);
    EXPECT_LE(black_off, black / 100) << black;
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
        // The screenshot goes into a directory of its own, so that the listing of the other one
        // shows what the recording alone leaves behind.
        const fs::path marks = scratch("marks");
        const fs::path file = dir / c.name;
        const fs::path mark = marks / "going.png";
        const std::string shot = "0.5s=" + mark.string();
        const pid_t child = fork();
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            // An ignored signal stays ignored across exec, so one ignored by whatever started the
            // tests would never end the child; default handling is put back first.
            for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
            execl(BBS_INTRO_EXE, BBS_INTRO_EXE, "--headless", "--keys", "", "--until", "1000s",
                  "--record", file.c_str(), "--screenshot", shot.c_str(), nullptr);
            // Reached only when exec fails. Leaving by _exit keeps the forked copy from running
            // the test program's exit handlers or flushing its buffers.
            _exit(127);
        }
        // Signal once the run is half a second in.
        for (int i = 0; i < 400 && !fs::exists(mark); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The wait gives up after 400 polls of 50 ms, about 20 seconds of sleep. This is an EXPECT
        // so that a child that never got going is still killed and reaped below.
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
            // Half a second holds about 35 frames, so more than 30 must be there. Empty output
            // from the probe counts as 0 and fails.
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
