// What the X server holds of the window against what the window drew. On a server of its
// own (tests/host/window/CMakeLists.txt): another test's window on the same server could lie
// over this one, and the server would give back its pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/window/window.h"
#include "monitor/scaler.h"
#include "tests/support/surface_pixel.h"
// After gtest, whose names X11's macros would take.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace {

SDL_Window* sdl_window() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

using test_support::rgb_at;

// Frame after frame of scattered changes (single pixels far apart on a row and rows apart,
// blocks, whole rows): what the X server holds of the window is what the window drew, and
// that is the frame scaled whole, so no changed pixel went unpainted or unsent.
TEST(window_readback, the_server_gets_every_changed_pixel) {
    std::string error;
    host::window_options o;
    o.scale = 1;
    o.title = "readback test";
    const std::unique_ptr<host::window> win = host::window::open(o, error);
    ASSERT_NE(win, nullptr) << error;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetRenderer(sdl_window()) != nullptr || !SDL_GetWindowWMInfo(sdl_window(), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        GTEST_SKIP() << "not the surface path on X11";
    std::mt19937 random(99);
    monitor::packed_image frame{320, 200, std::vector<std::uint32_t>(320 * 200, 0x101010u)};
    std::vector<monitor::row_change> changed(200, monitor::row_change::all(320));
    win->present(frame, changed);
    for (int step = 0; step < 30; ++step) {
        changed.assign(200, {});
        const auto set = [&](int x, int y, std::uint32_t c) {
            frame.pixels[std::size_t(y) * 320 + std::size_t(x)] = c;
            changed[std::size_t(y)].add({x, x});
        };
        for (int i = 0; i < 12; ++i)  // stars
            set(int(random() % 320), int(random() % 200), std::uint32_t(random()) & 0xFFFFFF);
        const int bx = int(random() % 300), by = int(random() % 180);
        for (int y = by; y < by + 15; ++y)  // a ball
            for (int x = bx; x < bx + 20; ++x) set(x, y, 0xC02020u + std::uint32_t(step));
        if (step % 5 == 0)
            for (int x = 0; x < 320; ++x) set(x, int(random() % 200), 0x00FF00u);
        win->present(frame, changed);

        SDL_Surface* s = SDL_GetWindowSurface(sdl_window());
        ASSERT_NE(s, nullptr);
        XSync(info.info.x11.display, False);
        XImage* shot = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(s->w),
                                 unsigned(s->h), AllPlanes, ZPixmap);
        ASSERT_NE(shot, nullptr);
        const host::rect box = host::letterbox(s->w, s->h, 320, 200, false);
        monitor::scaler scaler;
        monitor::packed_image want;
        scaler.scale(frame, std::uint32_t(box.w), std::uint32_t(box.h),
                     monitor::scale_filter::sharp, want);
        int wrong = 0;
        for (int y = 0; y < box.h && wrong < 5; ++y)
            for (int x = 0; x < box.w && wrong < 5; ++x) {
                const std::uint32_t drawn = rgb_at(s, box.x + x, box.y + y);
                const std::uint32_t sent =
                    std::uint32_t(XGetPixel(shot, box.x + x, box.y + y)) & 0xFFFFFF;
                const std::uint32_t scaled =
                    want.pixels[std::size_t(y) * std::size_t(box.w) + std::size_t(x)];
                if (drawn != scaled || sent != drawn) {
                    ADD_FAILURE() << "step " << step << " at " << x << "," << y << ": drawn "
                                  << std::hex << drawn << ", the server has " << sent
                                  << ", the frame scaled " << scaled;
                    ++wrong;
                }
            }
        XDestroyImage(shot);
        ASSERT_EQ(wrong, 0);
    }
}

}  // namespace
