// bbs-intro as a user runs it: standard output when redirected, determinism, exit status.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct result {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs bbs-intro with `args` through the shell, standard output into a pipe, standard
// error kept when asked for; a run still going after two minutes is stopped (status 124).
result run(const std::string& args, bool with_stderr = false) {
    result r;
    const fs::path err_file =
        fs::temp_directory_path() / ("bbs-intro-cli-" + std::to_string(getpid()) + ".err");
    const std::string command = "timeout 120 " + std::string(BBS_INTRO_EXE) + " " + args + " 2>" +
                                (with_stderr ? err_file.string() : "/dev/null");
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int w = pclose(p);
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    if (with_stderr) {
        r.err = slurp(err_file);
        fs::remove(err_file);
    }
    return r;
}

// Runs bbs-intro with standard output to `out` (a file or a device); returns the status
// and what it said on standard error.
result run_into(const std::string& args, const std::string& out) {
    result r;
    const fs::path err_file =
        fs::temp_directory_path() / ("bbs-intro-cli-" + std::to_string(getpid()) + ".err");
    const std::string command =
        std::string(BBS_INTRO_EXE) + " " + args + " >" + out + " 2>" + err_file.string();
    const int w = std::system(command.c_str());
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    r.err = slurp(err_file);
    fs::remove(err_file);
    return r;
}

fs::path scratch(const std::string& name) {
    const fs::path d =
        fs::temp_directory_path() / ("bbs-intro-cli-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

TEST(cli, redirected_standard_output_gets_the_page_bytes_as_dos_writes_them) {
    const std::string want = slurp(BBS_PAGE_FIXTURE);
    for (const char* console : {"--console stdout", "--console screen --console stdout"}) {
        const result r = run(std::string("--headless --keys space@1s,esc@2s ") + console);
        EXPECT_EQ(r.status, 0);
        // 1,180 characters of row text and five CR LF: four before the first rule, one at
        // the end; the tabs stay tabs.
        ASSERT_EQ(r.out.size(), 1190u) << console;
        EXPECT_EQ(r.out.substr(0, 8), "\r\n\r\n\r\n\r\n");
        EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5);
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\r'), 5);
        EXPECT_EQ(r.out.substr(8, 80),
                  r.out.substr(r.out.size() - 59 - 80, 80));  // the rule, twice
        EXPECT_NE(r.out.find('\t'), std::string::npos);
        EXPECT_EQ(r.out, want) << "byte for byte as " << BBS_PAGE_FIXTURE;
    }
}

// The pixels of a screenshot in the page's grey (light grey text, and white).
int grey_text_pixels(const fs::path& p) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, p.c_str())) return -1;
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return -1;
    int n = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        n += rgb[i] == rgb[i + 1] && rgb[i + 1] == rgb[i + 2] && rgb[i] > 150;
    return n;
}

// The screen is the console in every mode, whatever standard output is: a pipe here.
TEST(cli, the_page_goes_to_the_screen_unless_asked_for_on_standard_output) {
    const fs::path d = scratch("console");
    const result shown = run("--headless --screenshot 12s=" + (d / "page.png").string());
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, "") << "nothing on standard output";
    EXPECT_GT(grey_text_pixels(d / "page.png"), 5000) << "the page's text on the screen";

    const result redirected =
        run("--headless --console stdout --screenshot 12s=" + (d / "empty.png").string());
    EXPECT_EQ(redirected.out.size(), 1190u);
    EXPECT_EQ(grey_text_pixels(d / "empty.png"), 0) << "the screen stays empty, as on DOS";
    fs::remove_all(d);
}

TEST(cli, the_same_script_gives_identical_frames) {
    std::string shots[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path d = scratch("det" + std::to_string(i));
        const std::string args =
            "--headless --console screen --keys space@1.2s,esc@2.5s --until 3s"
            " --screenshot 0.9s=" +
            (d / "a.png").string() + " --screenshot 1.3s=" + (d / "b.png").string() +
            " --screenshot 2.2s=" + (d / "c.png").string() +
            " --screenshot f150=" + (d / "d.png").string();
        ASSERT_EQ(run(args).status, 0);
        for (const char* f : {"a.png", "b.png", "c.png", "d.png"}) {
            const std::string bytes = slurp(d / f);
            ASSERT_GT(bytes.size(), 100u) << f;
            shots[i] += bytes;
        }
        fs::remove_all(d);
    }
    EXPECT_EQ(shots[0], shots[1]);
}

TEST(cli, frames_go_to_numbered_pngs_in_a_directory_made_for_them) {
    const fs::path d = scratch("frames");
    ASSERT_EQ(
        run("--headless --console screen --keys \"\" --until 0.2s --frames " + (d / "new").string())
            .status,
        0);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d / "new"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // 0.2 s at 70.09 frames a second, and the frame the first mode switch cut short.
    ASSERT_GE(names.size(), 14u);
    ASSERT_LE(names.size(), 16u);
    EXPECT_EQ(names.front(), "frame-000000.png");
    EXPECT_EQ(names[13], "frame-000013.png");
    fs::remove_all(d);
}

// Stopped at --until, the run still finishes what it writes: the recording whole, and a
// screenshot due later than the stop gets the last frame; no temporary file stays.
// A screenshot of a moment after the end is not made from the wrong frame: the run says
// which outputs it did not make, and fails.
TEST(cli, a_stopped_run_finishes_its_recording_and_makes_no_later_screenshot) {
    const fs::path d = scratch("stopped");
    const result r =
        run("--headless --console screen --keys \"\" --until 1s --record " +
                (d / "run.gif").string() + " --screenshot 5s=" + (d / "late.png").string() +
                " --screenshot 0.5s=" + (d / "early.png").string(),
            /*with_stderr=*/true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bbs-intro: the run ended at 1.00 s; not made: --screenshot 5s=" +
                         (d / "late.png").string() + "\n");
    const std::string gif = slurp(d / "run.gif");
    ASSERT_GT(gif.size(), 100u);
    EXPECT_EQ(gif.back(), ';') << "the GIF trailer";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"early.png", "run.gif"}));
    fs::remove_all(d);
}

TEST(cli, until_a_frame_ends_the_run_with_that_frame) {
    const fs::path d = scratch("until-frame");
    ASSERT_EQ(
        run("--headless --console screen --keys \"\" --until f20 --frames " + d.string()).status,
        0);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 21u);
    EXPECT_EQ(names.back(), "frame-000020.png");
    fs::remove_all(d);
}

// Width and height of a PNG (from its header) or a GIF (its logical screen).
std::pair<int, int> picture_size(const fs::path& p) {
    const std::string b = slurp(p);
    const auto byte = [&](std::size_t i) { return int(static_cast<unsigned char>(b.at(i))); };
    if (b.rfind("GIF", 0) == 0) return {byte(6) | byte(7) << 8, byte(8) | byte(9) << 8};
    return {byte(18) << 8 | byte(19), byte(22) << 8 | byte(23)};
}

// A PNG's pHYs chunk, {x, y, unit}, and whether it comes before the image data; {} if none.
struct phys_chunk {
    std::uint32_t x = 0, y = 0;
    int unit = -1;
    bool before_image = false;
    bool operator==(const phys_chunk&) const = default;
};

phys_chunk phys(const fs::path& p) {
    const std::string b = slurp(p);
    const std::size_t at = b.find("pHYs");
    if (at == std::string::npos || at + 13 > b.size()) return {};
    const auto word = [&](std::size_t i) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(b[i + k]);
        return v;
    };
    return {word(at + 4), word(at + 8), int(static_cast<unsigned char>(b[at + 12])),
            at < b.find("IDAT")};
}

TEST(cli, captures_come_in_their_shapes) {
    const fs::path d = scratch("shapes");
    const std::string both = " --keys space@0.5s --until f150";  // frames of both modes
    ASSERT_EQ(run("--headless" + both + " --frames " + (d / "native").string() +
                  " --screenshot f10=" + (d / "scene.png").string() + " --record " +
                  (d / "run.gif").string())
                  .status,
              0);
    ASSERT_EQ(run("--headless" + both + " --shape 4:3 --frames " + (d / "wide").string() +
                  " --record-shape native --record " + (d / "native.gif").string())
                  .status,
              0);
    ASSERT_EQ(run("--headless" + both +
                  " --shape 1600x1200 --screenshot f10=" + (d / "big-scene.png").string() +
                  " --screenshot f150=" + (d / "big-page.png").string())
                  .status,
              0);
    EXPECT_EQ(picture_size(d / "scene.png"), std::make_pair(320, 200));
    EXPECT_EQ(picture_size(d / "native" / "frame-000010.png"), std::make_pair(320, 200));
    EXPECT_EQ(picture_size(d / "native" / "frame-000150.png"), std::make_pair(720, 400));
    EXPECT_EQ(picture_size(d / "run.gif"), std::make_pair(720, 540)) << "4:3 by default";
    EXPECT_EQ(picture_size(d / "native.gif"), std::make_pair(640, 400));
    for (const auto& e : fs::directory_iterator(d / "wide")) {
        ASSERT_EQ(picture_size(e.path()), std::make_pair(720, 540)) << e.path();
        ASSERT_EQ(phys(e.path()), (phys_chunk{1, 1, 0, true})) << e.path();
    }
    EXPECT_EQ(picture_size(d / "big-scene.png"), std::make_pair(1600, 1200));
    EXPECT_EQ(picture_size(d / "big-page.png"), std::make_pair(1600, 1200));
    // Native pictures have tall pixels: 320/6 : 200/5 and 720/27 : 400/20 are 4:3.
    EXPECT_EQ(phys(d / "scene.png"), (phys_chunk{6, 5, 0, true}));
    EXPECT_EQ(phys(d / "native" / "frame-000010.png"), (phys_chunk{6, 5, 0, true}));
    EXPECT_EQ(phys(d / "native" / "frame-000150.png"), (phys_chunk{27, 20, 0, true}));
    EXPECT_EQ(phys(d / "big-page.png"), (phys_chunk{1, 1, 0, true}));
    fs::remove_all(d);
}

// A headless run without an Esc still ends: once what it was asked for is written (and
// the page it asked a key for is up), or, for frames and recordings, once no key is left
// that could end the intro. `timeout` turns a run that goes on for ever into status 124.
TEST(cli, headless_runs_end_by_themselves) {
    const fs::path d = scratch("ends");
    const struct {
        std::string args;
        const char* made;
    } cases[] = {
        {"--keys space@1s --screenshot 2s=" + (d / "page.png").string(), "page.png"},
        {"--keys \"\" --screenshot 1s=" + (d / "scene.png").string(), "scene.png"},
        {"--keys space@1s --console stdout", nullptr},  // and the whole page printed (below)
        {"--keys \"\"", nullptr},
        {"--keys space@0.5s,esc@0.6s --record " + (d / "early-esc.gif").string(),
         "early-esc.gif"},  // Esc came before the page: nothing else can end it
        // A screenshot after the intro has exited is made with frames or a recording too.
        {"--keys space@1s,esc@3s --screenshot 6s=" + (d / "after-gif.png").string() + " --record " +
             (d / "run.gif").string(),
         "after-gif.png"},
        {"--keys space@1s,esc@3s --screenshot 6s=" + (d / "after-frames.png").string() +
             " --frames " + (d / "frames").string(),
         "after-frames.png"},
    };
    for (const auto& c : cases) {
        const result r = run("--headless " + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        if (c.made) {
            EXPECT_GT(slurp(d / c.made).size(), 100u) << c.args;
        }
        if (c.args.find("stdout") != std::string::npos) {
            EXPECT_EQ(r.out.size(), 1190u) << c.args << ": ended before the page was up";
        }
    }
    fs::remove_all(d);
}

// Window options in a headless run are named once and the run goes on; a typo is met with
// the option it was likely meant to be.
TEST(cli, the_command_line_helps_and_warns_in_one_line) {
    const result warned = run("--headless --scale 3 --keys \"\" --until 1s --vsync", true);
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err,
              "bbs-intro: --scale and --vsync are for the window; a --headless run ignores them\n");
    const result typo = run("--headles --until 1s", true);
    EXPECT_EQ(typo.status, 2);
    EXPECT_EQ(typo.err, "bbs-intro: unknown option \"--headles\": did you mean --headless?\n");
}

// The text screen as ANSI art: the same bytes each run; a moment in graphics is not made.
TEST(cli, the_text_screen_as_ansi_art) {
    const fs::path d = scratch("ansi");
    const std::string page = (d / "page.ans").string(), again = (d / "again.ANS").string(),
                      scene = (d / "scene.ans").string();
    const result r = run("--headless --screenshot 12s=" + page + " --screenshot 2s=" + scene,
                         /*with_stderr=*/true);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not made: --screenshot 2s=" + scene + " (graphics on the screen"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(scene));
    ASSERT_EQ(run("--headless --screenshot 12s=" + again).status, 0);
    EXPECT_GT(slurp(page).size(), 1000u);
    EXPECT_EQ(slurp(page), slurp(again));
    fs::remove_all(d);
}

TEST(cli, until_stops_a_run_that_would_go_on) {
    const result r = run("--headless --console screen --keys \"\" --until 2s");
    EXPECT_EQ(r.status, 0);
}

// A full disk behind standard output fails the run at its last flush, whatever was written.
TEST(cli, a_standard_output_that_cannot_be_written_fails_the_run) {
    for (const char* args :
         {"--headless --console stdout --keys space@1s,esc@2s", "--help", "--version"}) {
        const result r = run_into(args, "/dev/full");
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err, "bbs-intro: cannot write standard output: No space left on device\n")
            << args;
    }
}

// Every output asked for is accounted for: a run that ends before a screenshot's moment
// says so, naming all of them in one line, and fails.
TEST(cli, screenshots_the_run_ends_before_are_named_and_fail_it) {
    const fs::path d = scratch("unmade");
    const struct {
        std::string args, err;
    } cases[] = {
        {"--until 0s --screenshot 0s=" + (d / "x.png").string(),
         "bbs-intro: the run ended at 0.00 s; not made: --screenshot 0s=" + (d / "x.png").string()},
        {"--until 5s --screenshot 10s=" + (d / "x.png").string() +
             " --screenshot f2000=" + (d / "y.png").string(),
         "bbs-intro: the run ended at 5.00 s; not made: --screenshot 10s=" +
             (d / "x.png").string() + ", --screenshot f2000=" + (d / "y.png").string()},
        {"--until 0s --record " + (d / "r.gif").string(),
         "bbs-intro: the run ended at 0.00 s; not made: --record " + (d / "r.gif").string()},
    };
    for (const auto& c : cases) {
        const result r = run("--headless --console screen --keys \"\" " + c.args, true);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.err + "\n") << c.args;
        EXPECT_TRUE(fs::is_empty(d)) << c.args;
    }
    fs::remove_all(d);
}

// Frames from an earlier run would mix with this one's: refused, unless --overwrite.
TEST(cli, frames_into_a_folder_of_frames_need_overwrite) {
    const fs::path d = scratch("old-frames");
    { std::ofstream(d / "frame-000007.png") << "old"; }
    const std::string args =
        "--headless --console screen --keys \"\" --until f3 --frames " + d.string();
    const result refused = run(args, true);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "bbs-intro: --frames \"" + d.string() +
                               "\": already holds frame files (frame-000007.png); --overwrite "
                               "replaces them\n");
    EXPECT_EQ(run(args + " --overwrite").status, 0);
    EXPECT_TRUE(fs::exists(d / "frame-000003.png"));
    EXPECT_EQ(slurp(d / "frame-000007.png"), "old") << "not this run's to replace";
    fs::remove_all(d);
}

}  // namespace
