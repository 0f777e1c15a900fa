// Bad input, end to end: each case gets one line on stderr that names the problem, exit
// status 2, and leaves no file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct outcome {
    int status = -1;
    std::string err;
};

outcome run(const std::string& env, const std::string& args, const fs::path& dir,
            const std::string& exe = BBS_INTRO_EXE) {
    const fs::path err_file =
        fs::temp_directory_path() / ("bbs-intro-bad-" + std::to_string(getpid()) + ".err");
    // A run that waits for ever fails here rather than stalling the suite.
    const std::string command = "cd '" + dir.string() + "' && " + env + " timeout 60 " + exe + " " +
                                args + " >/dev/null 2>'" + err_file.string() + "' </dev/null";
    const int w = std::system(command.c_str());
    outcome o;
    o.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    std::ifstream in(err_file);
    o.err.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(err_file);
    return o;
}

struct bad_case {
    const char* args;
    const char* names;  // a word the message must contain
};

TEST(bad_input, every_case_is_one_line_status_2_and_no_file) {
    const fs::path dir =
        fs::temp_directory_path() / ("bbs-intro-bad-dir-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    { std::ofstream(dir / "corrupt.psf") << "this is not a console font"; }
    ASSERT_EQ(::mkfifo((dir / "pipe.psf").c_str(), 0600), 0);  // no writer: opening it waits
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    fs::create_symlink("pipe.png", dir / "to-pipe.png");

    const bad_case cases[] = {
        {"--bogus", "--bogus"},
        {"--headless --keys", "--keys"},
        {"--headless --scale 0", "--scale"},
        {"--headless --scale many", "--scale"},
        {"--headless --until 5x", "5x"},
        {"--headless --until -1s", "-1s"},
        {"--headless --keys spcae@9s", "spcae"},
        {"--headless --keys space@", "space@"},
        {"--headless --screenshot 1s", "--screenshot"},
        {"--headless --screenshot 1s=shot.jpg", "png"},
        {"--headless --record movie.txt", "gif"},
        {"--headless --record movie.avi", ".mp4"},
        // Frames and recordings need an end.
        {"--headless --keys space@1s --record a.gif", "--until"},
        {"--headless --keys \"\" --frames out", "Esc"},
        {"--headless --console sometimes", "sometimes"},
        // Missing places lie inside the scratch directory, which nothing else can fill.
        {"--headless --screenshot 1s=missing/dir/a.png", "missing/dir"},
        {"--headless --record missing/dir/a.gif", "missing/dir"},
        {"--headless --record missing/dir/a.mkv", "missing/dir"},
        {"--headless --frames corrupt.psf/frames", "corrupt.psf"},
        {"--screenshot-dir corrupt.psf/shots", "corrupt.psf"},
        {"--screenshot-dir corrupt.psf", "corrupt.psf"},
        {"--headless --font missing/font.psf --screenshot 1s=a.png", "missing/font.psf"},
        {"--headless --font corrupt.psf --screenshot 1s=a.png", "corrupt.psf"},
        {"--headless --font corrupt.psf --record a.gif", "corrupt.psf"},
        {"--headless --keys space@1s --record a.mp4", "--until"},
        {"--headless --font pipe.psf --screenshot 1s=a.png", "not a regular file"},
        {"--headless --font /dev/zero --screenshot 1s=a.png", "not a regular file"},
        // A screenshot's file that cannot be written is found before the run.
        {"--headless --screenshot 9s=pipe.png", "not a regular file"},
        {"--headless --screenshot 1s=a.png --screenshot 9s=to-pipe.png", "not a regular file"},
    };
    for (const auto& c : cases) {
        const outcome o = run("", c.args, dir);
        EXPECT_EQ(o.status, 2) << c.args;
        ASSERT_FALSE(o.err.empty()) << c.args;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << c.args << ": " << o.err;
        EXPECT_EQ(o.err.rfind("bbs-intro: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(c.names), std::string::npos) << c.args << ": " << o.err;
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_TRUE(
                entry.path().filename() == "corrupt.psf" || entry.path().filename() == "pipe.psf" ||
                entry.path().filename() == "pipe.png" || entry.path().filename() == "to-pipe.png")
                << c.args << " left " << entry.path();
    }
    fs::remove_all(dir);
}

// The video writer is a module of its own: a copy of the executable with no module beside
// it (nor in ../lib/games/bbs-intro), or with one that is not a library, says so when a video is
// asked for, before the run starts, and still records a GIF.
TEST(bad_input, a_video_module_that_cannot_be_loaded_is_named_with_the_reason) {
    const fs::path dir =
        fs::temp_directory_path() / ("bbs-intro-no-video-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    const fs::path exe = dir / "bin" / "bbs-intro";
    fs::copy_file(BBS_INTRO_EXE, exe);
    struct module_case {
        const char* module;  // what lies where the module should be (null: nothing)
        const char* reason;
    };
    const module_case cases[] = {{nullptr,
                                  "not found beside the executable or in "
                                  "../lib/games/bbs-intro); the bbs-intro-video package"},
                                 {"not a library", "bbs-intro-video.so:"}};
    for (const auto& c : cases) {
        if (c.module) std::ofstream(dir / "bin" / "bbs-intro-video.so") << c.module;
        for (const char* kind : {"a.mp4", "a.webm", "a.mkv"}) {
            const outcome o =
                run("", std::string("--headless --until 1s --record ") + kind, dir, exe.string());
            EXPECT_EQ(o.status, 2) << kind;
            EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
            EXPECT_EQ(
                o.err.rfind("bbs-intro: cannot load the video module bbs-intro-video.so (", 0), 0u)
                << o.err;
            EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
            EXPECT_FALSE(fs::exists(dir / kind)) << kind;
        }
        const outcome gif = run("", "--headless --until 1s --record a.gif", dir, exe.string());
        EXPECT_EQ(gif.status, 0) << gif.err;
        EXPECT_TRUE(fs::exists(dir / "a.gif"));
        fs::remove(dir / "a.gif");
    }
    fs::remove_all(dir);
}

TEST(bad_input, no_display_says_so_and_suggests_headless) {
    const outcome o =
        run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "", fs::temp_directory_path());
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
}

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An output that leads to the font file (a link to it, or a frame name it has) is refused
// before the run, with the font untouched, --font's and the default one alike.
TEST(bad_input, an_output_over_the_font_file_is_refused_and_the_font_kept) {
    const fs::path dir =
        fs::temp_directory_path() / ("bbs-intro-over-font-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "share/bbs-intro");
    const fs::path system_font = "/usr/share/consolefonts/default8x16.psf.gz";
    const std::string font = bytes_of(system_font);
    ASSERT_FALSE(font.empty());
    for (const char* copy : {"f.psf.gz", "frame-000003.png", "share/bbs-intro/default8x16.psf.gz"})
        fs::copy_file(system_font, dir / copy);
    fs::create_symlink("f.psf.gz", dir / "shot.png");
    fs::create_symlink("f.psf.gz", dir / "rec.gif");
    fs::create_hard_link(dir / "f.psf.gz", dir / "hard.png");
    fs::create_symlink("../share/bbs-intro/default8x16.psf.gz", dir / "bin/default.png");
    const fs::path exe = dir / "bin" / "bbs-intro";
    fs::copy_file(BBS_INTRO_EXE, exe);

    const struct {
        const char* args;
        const char* font;  // what must stay as it was
    } cases[] = {
        {"--headless --font f.psf.gz --screenshot 1s=shot.png", "f.psf.gz"},
        {"--headless --font f.psf.gz --screenshot 1s=hard.png", "f.psf.gz"},
        {"--headless --font f.psf.gz --until 1s --record rec.gif", "f.psf.gz"},
        {"--headless --font frame-000003.png --until 1s --frames . --overwrite",
         "frame-000003.png"},
        {"--headless --screenshot 1s=bin/default.png", "share/bbs-intro/default8x16.psf.gz"},
    };
    for (const auto& c : cases) {
        const outcome o = run("", c.args, dir, exe.string());
        EXPECT_EQ(o.status, 2) << c.args;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << c.args << ": " << o.err;
        EXPECT_NE(o.err.find("is the font file"), std::string::npos) << c.args << ": " << o.err;
        EXPECT_EQ(bytes_of(dir / c.font), font) << c.args;
        EXPECT_FALSE(fs::exists(dir / "frame-000000.png")) << c.args;
    }
    fs::remove_all(dir);
}

// A system that will not make another thread (the process limit reached) stops a run
// that writes before anything is written: one line, status 2. The limit binds root only
// as another user, so root runs the copy it makes as nobody.
TEST(bad_input, no_thread_for_the_writer_is_one_line_status_2_and_no_file) {
    const fs::path dir =
        fs::temp_directory_path() / ("bbs-intro-no-thread-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "work");
    fs::permissions(dir, fs::perms(0755));
    fs::permissions(dir / "bin", fs::perms(0755));
    fs::permissions(dir / "work", fs::perms(0777));
    const fs::path built = fs::path(BBS_INTRO_EXE).parent_path();
    for (const char* file : {"bbs-intro", "bbs-intro-video.so"})
        fs::copy_file(built / file, dir / "bin" / file);
    const std::string limited = std::string(::geteuid() == 0 ? "setpriv --reuid=65534 "
                                                               "--regid=65534 --clear-groups "
                                                             : "") +
                                "prlimit --nproc=1";
    for (const char* args :
         {"--headless --screenshot 1s=a.png", "--headless --until 1s --record a.gif",
          "--headless --until 1s --record a.mp4", "--headless --until 1s --frames out"}) {
        // A sanitizer's leak check at exit needs a thread of its own, which it cannot have.
        const outcome o = run("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0", args,
                              dir / "work", limited + " " + (dir / "bin" / "bbs-intro").string());
        EXPECT_EQ(o.status, 2) << args << ": " << o.err;
        EXPECT_EQ(o.err,
                  "bbs-intro: cannot start the writer's thread: Resource temporarily "
                  "unavailable\n")
            << args;
        EXPECT_TRUE(fs::is_empty(dir / "work")) << args;
    }
    fs::remove_all(dir);
}

}  // namespace
