// The run in a window, in one of two ways.
//
// Without vsync, on one thread: the program runs in virtual time, and after each frame
// it sleeps until that frame is due on the wall clock, shows it, and then looks at the
// window's events. Nothing crosses between threads, so nothing waits to be woken but
// the sleep itself and the display server's reply.
//
// With vsync, presenting waits for the host's refresh, which must not hold the program up:
// the program runs on a thread of its own and hands its frames over; the main thread owns
// the window (SDL wants its events and drawing there), shows the latest frame at each
// refresh, and passes the host's keys back at the next frame boundary. Only what changed
// crosses: the program's thread keeps its picture up to date (monitor/live_raster.h)
// and copies the changed pixels into the handover, where they pile up until the
// main thread takes them.
#include "host/run/windowed.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "host/capture/png_writer.h"
#include "host/capture/shape.h"
#include "host/error_line.h"
#include "host/run/page_echo.h"
#include "host/run/run_end.h"
#include "host/run/run_setup.h"
#include "host/window/pacer.h"
#include "host/window/window.h"
#include "monitor/live_raster.h"

namespace host {

namespace {

// What the two threads share. `lock` guards everything but the atomics.
struct handover {
    std::mutex lock;
    monitor::packed_image latest;  // the newest finished frame
    std::vector<monitor::row_change>
        changed;                   // its pixels changed since the main thread last took it
    emu::picoseconds latest_ps{};  // its retrace time
    std::uint64_t number = 0;      // how many frames have been handed over
    std::vector<key_event> keys;   // typed since the last frame boundary
    std::atomic<bool> program_done{false};
    std::atomic<bool> quit{false};  // the window was closed: end the run
};

// Brings `to` up to `from` where `changed` says they differ, and adds that to `noted`.
// A picture of another size is copied whole and counts as changed everywhere.
void copy_changes(const monitor::packed_image& from,
                  const std::vector<monitor::row_change>& changed, monitor::packed_image& to,
                  std::vector<monitor::row_change>& noted) {
    if (to.width != from.width || to.height != from.height) {
        to = from;
        noted.assign(from.height, monitor::row_change::all(std::int32_t(from.width)));
        return;
    }
    noted.resize(from.height);
    for (std::size_t y = 0; y < changed.size() && y < from.height; ++y) {
        for (int i = 0; i < changed[y].count; ++i) {
            const monitor::column_span& c = changed[y].runs[i];
            const std::size_t at = y * from.width + std::size_t(c.first);
            std::memcpy(&to.pixels[at], &from.pixels[at], std::size_t(c.last - c.first + 1) * 4);
        }
        noted[y].merge(changed[y]);
    }
}

// BBS_PRESENT_LOG=FILE makes the window log each presentation as "wall_ns virtual_ps
// pixels" (CLOCK_REALTIME nanoseconds, the frame's retrace time, the window pixels sent):
// what bench/window.sh measures.
struct present_log {
    std::FILE* file = nullptr;
    present_log() {
        if (const char* path = std::getenv("BBS_PRESENT_LOG")) file = std::fopen(path, "w");
    }
    ~present_log() {
        if (file) std::fclose(file);
    }
    void note(emu::picoseconds frame_ps, std::size_t pixels) const {
        if (!file) return;
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(file, "%lld %lld %zu\n", (long long)now.tv_sec * 1'000'000'000LL + now.tv_nsec,
                     (long long)frame_ps.count(), pixels);  // written out at the end
    }
};

std::string screenshot_name() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    static int count = 0;
    return "bbs-intro-" + std::string(stamp) + "-" + std::to_string(++count) + ".png";
}

// F12: what the window shows, as a PNG at the screenshots' shape in --screenshot-dir, and
// one line that names it. A save that fails says why, the run goes on, and `failed` stays
// set for its exit status.
void save_screenshot(const monitor::packed_image& shown, const options& o, bool& failed) {
    monitor::image pixels;
    monitor::unpack(shown, pixels);
    shaper shape;
    const monitor::image& shot =
        shape.shape(pixels, still_size(o.shape, o.shape_size, pixels.width, pixels.height),
                    monitor::scale_filter::sharp);
    std::string path = o.screenshot_dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += screenshot_name();
    const write_result r = write_still(shot, path);
    if (r) {
        print_error_line("screenshot " + path);
    } else {
        print_error_line(r.error);
        failed = true;
    }
}

// Without vsync: the program on this thread, each frame shown as it comes due.
run_result run_in_window(const options& o, const monitor::font& glyphs, capture& out, window& win,
                         bool& save_failed) {
    pacer pace;
    monitor::live_raster picture;
    const present_log log;
    emu::machine& m = emu::the_machine();
    return run_intro(o, run_kind::windowed, out, [&](const emu::frame& f) {
        picture.update(f, glyphs);
        // Drawn into the window first, sent when due: the frame leaves on time even when
        // drawing it took a while.
        win.present(picture.picture(), picture.changed(), [&] { pace.wait_until(f.retrace_ps); });
        log.note(f.retrace_ps, win.pixels_sent());
        const window_events ev = win.poll(0);
        if (ev.quit) return false;  // closing the window ends the run there, with status 0
        for (const key_event& k : ev.keys) m.schedule_key(m.now(), k.key, k.down);
        if (ev.screenshot && picture.picture().width > 0)
            save_screenshot(picture.picture(), o, save_failed);
        return true;
    });
}

// The program's side of run_beside_window: hands each frame over and takes the keys.
run_result run_handing_over(const options& o, const monitor::font& glyphs, capture& out,
                            handover& shared) {
    pacer pace;
    monitor::live_raster picture;
    emu::machine& m = emu::the_machine();
    return run_intro(o, run_kind::windowed, out, [&](const emu::frame& f) {
        picture.update(f, glyphs);
        pace.wait_until(f.retrace_ps);
        std::vector<key_event> keys;
        {
            std::lock_guard<std::mutex> hold(shared.lock);
            copy_changes(picture.picture(), picture.changed(), shared.latest, shared.changed);
            shared.latest_ps = f.retrace_ps;
            ++shared.number;
            keys.swap(shared.keys);
        }
        for (const key_event& k : keys) m.schedule_key(m.now(), k.key, k.down);
        return !shared.quit;
    });
}

// With vsync: the program on a thread of its own, the window on this one.
run_result run_beside_window(const options& o, const monitor::font& glyphs, capture& out,
                             window& win, bool& save_failed) {
    handover shared;
    run_result result;
    std::thread program;
    try {
        program = std::thread([&] {
            result = run_handing_over(o, glyphs, out, shared);
            shared.program_done = true;
        });
    } catch (const std::system_error& e) {
        print_error_linef("cannot start the program's thread for --vsync: %s",
                          std::strerror(e.code().value()));
        return {2, false};
    }

    std::uint64_t shown = 0;
    monitor::packed_image showing;
    std::vector<monitor::row_change> showing_changed;
    emu::picoseconds showing_ps{};
    const present_log log;
    while (!shared.program_done) {
        const window_events ev = win.poll(0);
        if (ev.quit) shared.quit = true;  // the program's thread ends the run at its next frame
        bool fresh = false;
        {
            std::lock_guard<std::mutex> hold(shared.lock);
            shared.keys.insert(shared.keys.end(), ev.keys.begin(), ev.keys.end());
            showing_changed.assign(shared.latest.height, monitor::row_change{});
            if (shared.number != shown) {
                copy_changes(shared.latest, shared.changed, showing, showing_changed);
                for (monitor::row_change& c : shared.changed) c = {};
                showing_ps = shared.latest_ps;
                shown = shared.number;
                fresh = true;
            }
        }
        if (showing.width == 0) {  // nothing to wait for a refresh with yet
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        win.present(showing, showing_changed);  // waits for the refresh
        if (fresh) log.note(showing_ps, win.pixels_sent());
        if (ev.screenshot && showing.width > 0) save_screenshot(showing, o, save_failed);
    }
    program.join();
    return result;
}

// A stop signal ends the run within a second whatever the display does. The run stops at
// its next frame as a rule; but a display server that has stopped answering (frozen,
// suspended) holds the window's thread in its call for as long as it likes. Then this
// thread finishes the outputs from the frames the capture already has and ends the
// process by the signal, leaving the display as it is.
class stop_watch {
public:
    static constexpr std::chrono::milliseconds grace{500};

    ~stop_watch() { dismiss(); }
    // False, with one line said, when the system cannot make the thread.
    bool start(capture& out) {
        try {
            thread_ = std::thread([this, &out] { watch(out); });
        } catch (const std::system_error& e) {
            print_error_linef("cannot start the window's watch thread: %s",
                              std::strerror(e.code().value()));
            return false;
        }
        return true;
    }
    // The run has ended, its window closed: from here the usual end follows. When the
    // watch has already taken over, it is ending the process: this waits for that.
    void dismiss() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (taken_over_)
                for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
            over_ = true;
        }
        changed_.notify_all();
        wake_stop_signal_waiter();
        thread_.join();
    }

private:
    void watch(capture& out) {
        const int signal = await_stop_signal();
        std::unique_lock<std::mutex> hold(lock_);
        if (signal == 0 || changed_.wait_for(hold, grace, [&] { return over_; })) return;
        taken_over_ = true;
        hold.unlock();
        end_stopped_run(out, signal);
    }

    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool over_ = false;
    bool taken_over_ = false;
};

}  // namespace

int run_windowed(const options& o, const monitor::font& glyphs, capture& out) {
    window_options wo;
    wo.title = "JOVRE BBS - bbs-intro";
    wo.scale = o.scale;
    wo.fullscreen = o.fullscreen;
    wo.integer_scale = o.integer_scale;
    wo.filter = o.filter;
    wo.vsync = o.vsync;
    std::string error;
    std::unique_ptr<window> win = window::open(wo, error);
    if (!win) {
        print_error_line("cannot open a window (" + error + "); try --headless");
        return 2;
    }
    if (!win->note().empty()) print_error_line(win->note());
    window::on_display_lost(
        [](void* capture_out, const char* reason) {
            capture& c = *static_cast<capture*>(capture_out);
            end_on_lost_display(c, c.shown_until(), reason);
        },
        &out);
    stop_watch watch;
    if (!watch.start(out)) return 2;
    bool save_failed = false;
    const run_result run = o.vsync ? run_beside_window(o, glyphs, out, *win, save_failed)
                                   : run_in_window(o, glyphs, out, *win, save_failed);
    win.reset();
    watch.dismiss();
    if (o.page_echo && o.console == console_mode::screen && page_is_up()) echo_page_to_terminal();
    return run.status == 0 && save_failed ? 1 : run.status;
}

}  // namespace host
