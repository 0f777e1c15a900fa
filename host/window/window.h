// The window that shows the emulated display, and the host keys typed into it.
//
// A frame (320 x 200 or 720 x 400, see monitor/raster.h) fills a 4:3 box centred in the
// window with black bars around it, the way a VGA monitor showed both modes. Two ways to
// the screen, chosen when the window opens:
//   - accelerated: SDL's renderer, when the machine has a GPU behind it; the frame is a
//     streaming texture and the GPU scales it;
//   - surface: without one (software OpenGL costs far more than it saves), SDL's plain
//     window surface over X11 shared memory, scaled here, only where the frame changed:
//     the window pixels made from changed frame pixels are drawn again and sent to the
//     display server, nothing else.
// Unless vsync is asked for, present() never waits, so the caller paces (host/window/pacer.h),
// in present()'s hook between drawing and sending.
//
// Every member must be called from the thread that opened the window (SDL's rule for
// video on most systems: the main thread). SIGINT and SIGTERM stay the run's: SDL is
// told not to turn them into a quit request. Fullscreen covers the screen with or without a
// window manager (host/window/window_fullscreen.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/window/sdl_keys.h"
#include "monitor/live_raster.h"
#include "monitor/scaler.h"

namespace host {

enum class render_path {
    automatic,    // accelerated with a GPU, else surface
    accelerated,  // SDL's renderer, whatever it runs on
    surface,      // the window surface, scaled on the CPU
};

struct window_options {
    std::string title = "bbs-intro";
    int scale = 0;               // starting size: scale x 640 x 480; 0: as large as fits
    bool fullscreen = false;     // the whole screen; Alt+Enter and F11 toggle
    bool integer_scale = false;  // whole multiples of the frame on both axes
    monitor::scale_filter filter = monitor::scale_filter::sharp;
    bool vsync = false;  // present() waits for the host's refresh
    render_path path = render_path::automatic;
};

struct window_events {
    std::vector<key_event> keys;  // in the order typed; SDL's repeats are left out
    bool quit = false;            // the window was closed (or the process told to stop)
    bool screenshot = false;      // F12 was pressed
};

struct rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const rect&) const = default;
};

// The size a window opens at on a screen whose usable area (without panels and docks) is
// usable_w x usable_h: scale x 640 x 480 when that fits, else the largest multiple of
// 80 x 60 that does (`reduced` when a scale was asked for). Scale 0 asks for the largest.
// An unknown area (0 x 0) takes the scale as it is, or 640 x 480.
struct window_size {
    int w = 0, h = 0;
    bool reduced = false;
    bool operator==(const window_size&) const = default;
};
window_size starting_size(int scale, int usable_w, int usable_h);

// The frame a window manager draws around a window (its title bar and borders), in pixels.
struct frame_extents {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Where a window opens so that it and its frame lie inside the usable area: the size
// starting_size gives for the usable area less the frame, centred in it, frame included.
// x and y are where the window's own area (inside the frame) begins; an unknown area (0 x 0) places
// it at the origin.
struct window_place {
    window_size size;
    int x = 0, y = 0;
};
window_place place_window(int scale, const rect& usable, const frame_extents& frame);

// Where a frame_w x frame_h frame goes in a window of the given size: the largest 4:3 box
// that fits, centred. With `integer_scale`, a box of whole multiples of the frame on both
// axes (integer_factors), unless not even one frame fits.
rect letterbox(int window_w, int window_h, int frame_w, int frame_h, bool integer_scale);

// The whole factors (x, y) for a frame in a box: of the pairs that fit, those whose shape
// is nearest to 4:3 (within 5 % of the nearest), and of those the largest. {0, 0} when
// not even one frame fits.
struct whole_factors {
    int x = 0, y = 0;
    bool operator==(const whole_factors&) const = default;
};
whole_factors integer_factors(int box_w, int box_h, int frame_w, int frame_h);

class window {
public:
    // Opens the window, or returns null with the reason in `error`, one line without a
    // full stop, to follow "cannot open a window": "no display: ..." when there is none
    // (or SDL cannot reach it), else what SDL said.
    static std::unique_ptr<window> open(const window_options& options, std::string& error);

    // Called when the connection to the X server breaks or the server refuses a request
    // (another client destroyed the window, say), on the thread whose call found it, in
    // place of Xlib's own exit; `reason` says which. It must end the process: the window
    // system cannot go on, and it never returns to it (if it does, the process ends with
    // status 1). Other video drivers end the process their own way.
    static void on_display_lost(void (*lost)(void* context, const char* reason), void* context);
    // Until on_display_lost is called: a display lost while the window opens ends the
    // process with one line and status 1.
    static void catch_display_errors();
    ~window();
    window(const window&) = delete;
    window& operator=(const window&) = delete;

    // Shows `picture`, the monitor's drawing of a frame. `changed` holds, for each of its rows, the
    // pixels that may differ from the picture shown by the last call (ignored when there was none,
    // or its size was another): only those are drawn, unless the window was resized, exposed or
    // switched to or from fullscreen since. The window draws from `picture` where it lies, and
    // again when it must redraw (in poll()), so `picture` stays alive and as it is until the next
    // present() or the window's end. With vsync it returns after the host's next refresh (on
    // the surface path, which has no vsync of its own, by the clock at the display's
    // refresh rate); else at once. `before_sending`, when given, runs once the picture is
    // drawn and just before it goes to the display (also when nothing changed): the caller's
    // pacing, so that the drawing is done by the time the frame is due.
    void present(const monitor::packed_image& picture,
                 const std::vector<monitor::row_change>& changed,
                 const std::function<void()>& before_sending = {});
    // The events since the last call. Waits up to `wait_ms` for the first one when there
    // is none (-1: until one comes, 0: not at once).
    // Alt+Enter and F11 (toggling fullscreen) and F12 (screenshot) are not passed on as keys.
    // Keys held when the window loses the focus are reported released.
    window_events poll(int wait_ms = 0);

    // What the user should hear about the window once, e.g. that --scale was too large for
    // the screen; "" when nothing.
    const std::string& note() const;
    // How many window pixels the last present() sent to the display: what the present log
    // of bench/window.sh records beside each frame.
    std::size_t pixels_sent() const;

    struct state;  // SDL objects and what was shown: host/window/window_state.h

private:
    explicit window(std::unique_ptr<state> s);
    void draw_frame(const monitor::packed_image& frame,
                    const std::vector<monitor::row_change>& changed);
    std::unique_ptr<state> s_;
};

}  // namespace host
