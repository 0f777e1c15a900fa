// What a window holds: its SDL objects, the frame last shown and what the next draw must
// redo. Shared by the files that make up host/window/window.h's window; nothing else
// includes it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <vector>

#include "host/window/window.h"
#include "monitor/scaler.h"

namespace host {

using window_clock = std::chrono::steady_clock;

struct window::state {
    window_options options;
    SDL_Window* win = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::uint32_t texture_w = 0, texture_h = 0;
    SDL_Texture* stage = nullptr;  // sharp scaling's whole-multiple picture
    int stage_w = 0, stage_h = 0;
    render_path path = render_path::surface;
    // Fullscreen (window_fullscreen.cpp): whether the window manager does it, and when it
    // does not, whether the window covers the screen itself and where it was before.
    bool checked_manager = false, manager_fullscreen = true, covering = false;
    rect windowed;
    std::string note;  // said once when the window opens
    // Its size and place on the desktop (window_fit.cpp).
    bool usable_area(rect& area) const;
    window_size first_size() const;
    frame_extents frame() const;
    void fit_to_desktop();
    bool window_manager_running() const;  // on X11 (EWMH); other systems always have one

    // The frame last presented: the caller's, which stays as it is until the next present.
    const monitor::packed_image* shown = nullptr;
    std::uint32_t shown_w = 0, shown_h = 0;  // its size when presented
    bool redraw = true;                      // the whole window must be drawn again
    // During a present, per frame row, the pixels that changed (the caller's); else null.
    const std::vector<monitor::row_change>* shown_changed = nullptr;
    // During a present, what the caller runs before the frame is sent, until it has run.
    const std::function<void()>* before_sending = nullptr;
    void about_to_send() {
        if (!before_sending) return;
        const std::function<void()>* run = before_sending;
        before_sending = nullptr;
        if (*run) (*run)();
    }

    monitor::scaler painter;
    std::vector<monitor::row_change>
        box_changed;              // per box row, the box columns to draw (none between draws)
    std::vector<int> box_rows;    // the box rows that have some, in order
    std::vector<SDL_Rect> rects;  // what goes to the display server
    std::vector<SDL_Rect> open_rects, next_rects;  // collect_rects' rows
    std::size_t pixels_sent = 0;                   // by the last present
    std::vector<std::uint32_t> convert;         // the box, for window surfaces that are not 32-bit
    const SDL_Surface* last_surface = nullptr;  // a new one starts out blank
    int last_surface_w = 0, last_surface_h = 0;

    // The X connection behind the window (an X11 Display), when there is one: poll() asks
    // SDL to read events only when the server has sent some. Null: SDL reads every time.
    void* x11_display = nullptr;
    int polls_without_pump = 0;

    bool held[SDL_NUM_SCANCODES] = {};
    bool swallowed[SDL_NUM_SCANCODES] = {};  // Alt+Enter, F11, F12: their releases are ours too

    window_clock::duration refresh_period = std::chrono::microseconds(16'667);
    window_clock::time_point last_refresh{};

    ~state() {
        if (stage) SDL_DestroyTexture(stage);
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool row_changed(std::size_t y) const {
        return shown_changed && y < shown_changed->size() && !(*shown_changed)[y].empty();
    }
    void draw(bool only_changes);
    void draw_surface(bool only_changes);
    void draw_accelerated(bool only_changes);
    void set_fullscreen(bool on);
    bool is_fullscreen() const;
    SDL_Texture* sharp_stage(const rect& box);
    void paint_box(std::uint32_t* origin, int pitch_px, const monitor::pixel_layout& l);
    void forget_box_rows();
    void collect_rects(const rect& box);
    void wait_refresh();
    bool choose_path(bool want_gpu, std::string& error);
    void find_x11_display();
    bool events_may_wait();
    void handle(const SDL_Event& e, window_events& out);
    void handle_key(const SDL_KeyboardEvent& key, bool down, window_events& out);
    void release_held_keys(window_events& out);
    // draw_surface's parts: which box pixels the changed frame pixels reach (false when
    // none), and the bars around the box.
    bool note_changed_box_pixels();
    void mark_whole_box(const rect& box);
    void fill_bars(SDL_Surface* surface, const rect& box);
    void paint_into(SDL_Surface* surface, const rect& box);
};

}  // namespace host
