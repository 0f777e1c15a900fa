// The window's size and place on the desktop: the largest 4:3 size that fits the usable area
// (the screen less panels and docks) with the frame that the window manager puts around it,
// or the --scale asked for when that fits.
//
// The frame is known only once the window manager has taken the window (EWMH's
// _NET_FRAME_EXTENTS, which SDL reads as the window's border sizes), so the window opens at
// a first guess without one and is fitted when the manager has said, before the first frame.
#include <algorithm>
#include <chrono>
#include <thread>

#include "host/window/window_state.h"

namespace host {
namespace {

constexpr int base_w = 640, base_h = 480;  // the 4:3 picture of one VGA frame
constexpr int step_w = base_w / 8, step_h = base_h / 8;
// A window manager answers within a few milliseconds; one that has not by then is not
// waited for (the window keeps its first guess).
constexpr auto frame_wait = std::chrono::milliseconds(500);

std::string size_text(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

window_size starting_size(int scale, int usable_w, int usable_h) {
    if (usable_w <= 0 || usable_h <= 0) {
        const int k = std::max(scale, 1);
        return {k * base_w, k * base_h, false};
    }
    if (scale > 0 && scale * base_w <= usable_w && scale * base_h <= usable_h)
        return {scale * base_w, scale * base_h, false};
    // Steps of an eighth of 640 x 480 keep the size 4:3 in whole pixels.
    const int k = std::max(1, std::min(usable_w / step_w, usable_h / step_h));
    return {k * step_w, k * step_h, scale > 0};
}

window_place place_window(int scale, const rect& usable, const frame_extents& frame) {
    if (usable.w <= 0 || usable.h <= 0) return {starting_size(scale, 0, 0), 0, 0};
    const int room_w = usable.w - frame.left - frame.right;
    const int room_h = usable.h - frame.top - frame.bottom;
    const window_size size = starting_size(scale, std::max(room_w, 1), std::max(room_h, 1));
    // Centred with its frame; a window larger than the room (never below 80 x 60) starts at
    // the area's top left, so that its title bar stays on the screen.
    const int x = usable.x + frame.left + std::max(0, (room_w - size.w) / 2);
    const int y = usable.y + frame.top + std::max(0, (room_h - size.h) / 2);
    return {size, x, y};
}

bool window::state::usable_area(rect& area) const {
    SDL_Rect usable{};
    const int display = win ? std::max(0, SDL_GetWindowDisplayIndex(win)) : 0;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return false;
    area = {usable.x, usable.y, usable.w, usable.h};
    return true;
}

window_size window::state::first_size() const {
    rect area;
    return usable_area(area) ? place_window(options.scale, area, {}).size
                             : starting_size(options.scale, 0, 0);
}

// The frame around the window, waited for while a window manager is there to draw one.
frame_extents window::state::frame() const {
    frame_extents f;
    if (!window_manager_running()) return f;
    const auto give_up = window_clock::now() + frame_wait;
    for (;;) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(win, &f.top, &f.left, &f.bottom, &f.right) != 0) return {};
        if (f.top + f.left + f.bottom + f.right > 0 || window_clock::now() >= give_up) return f;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void window::state::fit_to_desktop() {
    rect area;
    if (!usable_area(area)) return;  // a screen of unknown size: the first guess stays
    const frame_extents around = frame();
    const window_place place = place_window(options.scale, area, around);
    int w = 0, h = 0;
    SDL_GetWindowSize(win, &w, &h);
    if (w != place.size.w || h != place.size.h) SDL_SetWindowSize(win, place.size.w, place.size.h);
    SDL_SetWindowPosition(win, place.x, place.y);
    if (place.size.reduced) {
        const bool framed = around.top + around.left + around.bottom + around.right > 0;
        note = "--scale " + std::to_string(options.scale) + " (" +
               size_text(options.scale * base_w, options.scale * base_h) +
               ") does not fit the screen (" + size_text(area.w, area.h) + " usable" +
               (framed ? ", less the window's frame" : "") + "); the window opens at " +
               size_text(place.size.w, place.size.h);
    }
}

}  // namespace host
