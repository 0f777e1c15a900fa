// The window's events: keys for the emulated keyboard, and the window's own keys and
// events (Alt+Enter and F11, F12, closing, resizing, losing the focus).
#include <poll.h>

#include "host/window/window_state.h"
// Last: X11's macros would take names from the headers above.
#include <SDL_syswm.h>

namespace host {

void window::state::find_x11_display() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(win, &info) && info.subsystem == SDL_SYSWM_X11)
        x11_display = info.info.x11.display;
}

// Whether the server may have sent events: some already read into Xlib's queue (a reply
// read brings the events before it along), or some waiting on the connection. Asking costs
// one system call, where SDL's reading costs several; SDL still reads every few polls for
// what it keeps for itself (a signal turned into a quit, the screen saver held off).
bool window::state::events_may_wait() {
    constexpr int pump_at_least_every = 8;
    if (!x11_display || ++polls_without_pump >= pump_at_least_every) return true;
    auto* d = static_cast<Display*>(x11_display);
    if (QLength(d) > 0) return true;
    pollfd connection{ConnectionNumber(d), POLLIN, 0};
    return ::poll(&connection, 1, 0) != 0;
}

window_events window::poll(int wait_ms) {
    state& s = *s_;
    window_events out;
    SDL_Event e;
    if (wait_ms != 0 && (wait_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait_ms))) {
        s.handle(e, out);
        s.polls_without_pump = 0;
    }
    // One read of the server, then SDL's queue (each SDL_PollEvent would read again), and
    // only when there may be something to read.
    if (s.events_may_wait()) {
        SDL_PumpEvents();
        s.polls_without_pump = 0;
    }
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) s.handle(e, out);
    if (s.redraw && s.shown) s.draw(false);
    return out;
}

void window::state::handle(const SDL_Event& e, window_events& out) {
    switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                    redraw = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    release_held_keys(out);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    out.quit = true;
                    break;
            }
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handle_key(e.key, e.type == SDL_KEYDOWN, out);
            return;
        default:
            return;
    }
}

// The releases would go to another window: let go of everything now.
void window::state::release_held_keys(window_events& out) {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        if (!held[sc]) continue;
        held[sc] = false;
        if (auto k = emu_key_for(SDL_Scancode(sc))) out.keys.push_back({*k, false});
    }
}

void window::state::handle_key(const SDL_KeyboardEvent& key, bool down, window_events& out) {
    const SDL_Scancode sc = key.keysym.scancode;
    if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
    if (down && !key.repeat) {
        const bool alt_enter = (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
                               (key.keysym.mod & KMOD_ALT);
        if (alt_enter || sc == SDL_SCANCODE_F11) {
            swallowed[sc] = true;
            set_fullscreen(!is_fullscreen());
            return;
        }
        if (sc == SDL_SCANCODE_F12) {
            swallowed[sc] = true;
            out.screenshot = true;
            return;
        }
    }
    if (swallowed[sc]) {
        if (!down) swallowed[sc] = false;
        return;
    }
    const auto ev = key_event_for(key);
    if (!ev) return;
    if (!down && !held[sc]) return;  // pressed elsewhere, or already let go at focus loss
    held[sc] = down;
    out.keys.push_back(*ev);
}

}  // namespace host
