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
    std::string out;
};

// Runs bbs-intro with `args` through the shell, standard output into a pipe; a run still
// going after two minutes is stopped (status 124).
result run(const std::string& args) {
    result r;
    const std::string command =
        "timeout 120 " + std::string(BBS_INTRO_EXE) + " " + args + " 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int w = pclose(p);
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    return r;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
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
TEST(cli, a_stopped_run_finishes_its_recording_and_screenshots) {
    const fs::path d = scratch("stopped");
    const result r =
        run("--headless --console screen --keys \"\" --until 1s --record " +
            (d / "run.gif").string() + " --screenshot 5s=" + (d / "late.png").string());
    EXPECT_EQ(r.status, 0);
    const std::string gif = slurp(d / "run.gif");
    ASSERT_GT(gif.size(), 100u);
    EXPECT_EQ(gif.back(), ';') << "the GIF trailer";
    EXPECT_GT(slurp(d / "late.png").size(), 100u);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"late.png", "run.gif"}));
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
    EXPECT_EQ(picture_size(d / "scene.png"), std::make_pair(320, 200));
    EXPECT_EQ(picture_size(d / "native" / "frame-000010.png"), std::make_pair(320, 200));
    EXPECT_EQ(picture_size(d / "native" / "frame-000150.png"), std::make_pair(720, 400));
    EXPECT_EQ(picture_size(d / "run.gif"), std::make_pair(720, 540)) << "4:3 by default";
    EXPECT_EQ(picture_size(d / "native.gif"), std::make_pair(640, 400));
    for (const auto& e : fs::directory_iterator(d / "wide"))
        ASSERT_EQ(picture_size(e.path()), std::make_pair(720, 540)) << e.path();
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
        {"--keys space@1s --console stdout", nullptr},
        {"--keys \"\"", nullptr},
        {"--keys space@0.5s,esc@0.6s --record " + (d / "early-esc.gif").string(),
         "early-esc.gif"},  // Esc came before the page: nothing else can end it
    };
    for (const auto& c : cases) {
        const result r = run("--headless " + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        if (c.made) {
            EXPECT_GT(slurp(d / c.made).size(), 100u) << c.args;
        }
    }
    fs::remove_all(d);
}

TEST(cli, until_stops_a_run_that_would_go_on) {
    const result r = run("--headless --console screen --keys \"\" --until 2s");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
