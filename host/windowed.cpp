// Two threads: the program runs on its own, in virtual time, and sleeps after each frame
// until that frame is due on the wall clock; the main thread owns the window (SDL wants
// its events and drawing there), shows each frame as it is handed over, and passes the
// host's keys back at the next frame boundary.
#include "host/windowed.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "host/pacer.h"
#include "host/page_echo.h"
#include "host/png_writer.h"
#include "host/raster.h"
#include "host/run_setup.h"
#include "host/window.h"
#include "intro/intro.h"

namespace host {

namespace {

// What the two threads share. `lock` guards everything but the atomics.
struct handover {
    std::mutex lock;
    image latest;              // the newest finished frame
    emu::picoseconds latest_ps = 0;  // its retrace time
    std::uint64_t number = 0;  // how many frames have been handed over
    std::vector<key_event> keys;  // typed since the last frame boundary
    std::atomic<bool> program_done{false};
    int status = 0;
};

// BBS_PRESENT_LOG=FILE makes the window log each presentation as "wall_ns virtual_ps"
// (CLOCK_REALTIME nanoseconds, the frame's retrace time): what bench/window measures.
struct present_log {
    std::FILE* file = nullptr;
    present_log() {
        if (const char* path = std::getenv("BBS_PRESENT_LOG")) file = std::fopen(path, "w");
    }
    ~present_log() {
        if (file) std::fclose(file);
    }
    void note(emu::picoseconds frame_ps) const {
        if (!file) return;
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(file, "%lld %lld\n", (long long)now.tv_sec * 1'000'000'000LL + now.tv_nsec, (long long)frame_ps);
        std::fflush(file);
    }
};

std::string screenshot_name() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    static int count = 0;
    return "bbs-intro-" + std::string(stamp) + "-" + std::to_string(++count) + ".png";
}

}  // namespace

int run_windowed(const options& o, const font& glyphs, capture& out) {
    window_options wo;
    wo.title = "JOVRE BBS - bbs-intro";
    wo.scale = o.scale;
    wo.fullscreen = o.fullscreen;
    wo.integer_scale = o.integer_scale;
    wo.smooth = o.smooth;
    wo.vsync = o.vsync;
    std::string error;
    std::unique_ptr<window> win = window::open(wo, error);
    if (!win) {
        std::fprintf(stderr, "bbs-intro: cannot open a window (%s); try --headless\n", error.c_str());
        return 2;
    }

    handover shared;
    std::mutex capture_lock;  // the recording is finished by whichever thread ends the run
    const auto stop_now = [&] {
        std::lock_guard<std::mutex> hold(capture_lock);
        end_run(out, 0);
    };

    std::thread program([&] {
        pacer pace;
        image frame_pixels;
        emu::machine& m = emu::the_machine();
        prepare_machine(o, o.keys_given, out, stop_now);
        m.set_frame_sink([&](const emu::frame& f) {
            {
                std::lock_guard<std::mutex> hold(capture_lock);
                out.on_frame(f);
            }
            rasterize(f, glyphs, frame_pixels);
            pace.wait_until(f.retrace_ps);
            std::vector<key_event> keys;
            {
                std::lock_guard<std::mutex> hold(shared.lock);
                std::swap(shared.latest, frame_pixels);
                shared.latest_ps = f.retrace_ps;
                ++shared.number;
                keys.swap(shared.keys);
            }
            win->wake();
            for (const key_event& k : keys) m.schedule_key(m.now(), k.key, k.down);
            if (o.until && o.until->kind == time_spec::frame && f.number >= std::uint64_t(o.until->value))
                stop_now();
            if (stop_was_requested()) stop_now();
        });
        const int status = intro::main();
        {
            std::lock_guard<std::mutex> hold(shared.lock);
            shared.status = status;
        }
        shared.program_done = true;
        win->wake();
    });

    std::uint64_t shown = 0;
    image showing;
    emu::picoseconds showing_ps = 0;
    const present_log log;
    while (!shared.program_done) {
        const window_events ev = win->poll(o.vsync ? 0 : -1);
        if (ev.quit) stop_now();  // closing the window ends the run there, with status 0
        bool fresh = false;
        {
            std::lock_guard<std::mutex> hold(shared.lock);
            shared.keys.insert(shared.keys.end(), ev.keys.begin(), ev.keys.end());
            if (shared.number != shown) {
                showing = shared.latest;
                showing_ps = shared.latest_ps;
                shown = shared.number;
                fresh = true;
            }
        }
        if (fresh || o.vsync) {
            win->present(showing);
            if (fresh) log.note(showing_ps);
        }
        if (ev.screenshot && showing.width > 0) {
            const write_result r = write_png(showing, screenshot_name());
            if (!r) std::fprintf(stderr, "bbs-intro: %s\n", r.error.c_str());
        }
    }
    program.join();
    if (o.page_echo && console_target_for(o.console) == emu::console_target::screen) echo_page_to_terminal();
    return shared.status;
}

}  // namespace host
