// Fullscreen, with a window manager and without one. SDL asks the window manager for it
// (_NET_WM_STATE_FULLSCREEN); on an X server with no window manager that honours the
// request, nobody moves or resizes the window, yet SDL takes it to fill the screen, so the
// picture lands shifted and cut off in the old window. There the window does it itself: it
// drops its border and covers the display, and gets its old place back when it leaves.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "host/window/window_state.h"

namespace host {

namespace {

// The window that a window's _NET_SUPPORTING_WM_CHECK names, or None.
Window check_window(Display* d, Window of, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(d, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        named = Window(reinterpret_cast<const unsigned long*>(data)[0]);
    if (data) XFree(data);
    return named;
}

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The atoms in a root window property of atoms.
bool root_lists(Display* d, const char* property, Atom wanted) {
    const Atom name = XInternAtom(d, property, True);
    if (name == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), name, 0, 1024, False, XA_ATOM, &type, &format,
                           &count, &after, &data) != Success)
        return false;
    bool found = false;
    if (data && format == 32)
        for (unsigned long i = 0; i < count && !found; ++i)
            found = reinterpret_cast<const unsigned long*>(data)[i] == wanted;
    if (data) XFree(data);
    return found;
}

// Whether the window manager that is running does fullscreen: _NET_WM_STATE_FULLSCREEN is
// among what it supports.
bool manager_does_fullscreen(SDL_Window* win) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* d = info.info.x11.display;
    const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", True);
    return fullscreen != None && root_lists(d, "_NET_SUPPORTED", fullscreen);
}

}  // namespace

// EWMH: the root window names a window of the manager's that names itself the same way,
// which a manager that has gone leaves behind no longer.
bool window::state::window_manager_running() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* d = info.info.x11.display;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const Window manager = check_window(d, DefaultRootWindow(d), check);
    if (manager == None) return false;
    // A window that is gone is an error of the X server's, not ours to stop for.
    XSync(d, False);
    const auto previous = XSetErrorHandler(ignore_x_error);
    const bool named = check_window(d, manager, check) == manager;
    XSync(d, False);
    XSetErrorHandler(previous);
    return named;
}

void window::state::set_fullscreen(bool on) {
    if (on == is_fullscreen()) return;
    if (!checked_manager) {
        manager_fullscreen = window_manager_running() && manager_does_fullscreen(win);
        checked_manager = true;
    }
    if (manager_fullscreen) {
        SDL_SetWindowFullscreen(win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (on) {
        SDL_GetWindowPosition(win, &windowed.x, &windowed.y);
        SDL_GetWindowSize(win, &windowed.w, &windowed.h);
        SDL_Rect screen{};
        const int display = SDL_GetWindowDisplayIndex(win);
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &screen) != 0) return;
        SDL_SetWindowBordered(win, SDL_FALSE);
        SDL_SetWindowPosition(win, screen.x, screen.y);
        SDL_SetWindowSize(win, screen.w, screen.h);
        SDL_RaiseWindow(win);
        covering = true;
    } else {
        SDL_SetWindowBordered(win, SDL_TRUE);
        SDL_SetWindowSize(win, windowed.w, windowed.h);
        SDL_SetWindowPosition(win, windowed.x, windowed.y);
        covering = false;
    }
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    redraw = true;
}

bool window::state::is_fullscreen() const {
    return covering || (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN);
}

}  // namespace host
