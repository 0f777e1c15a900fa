// Where frames land in the window and how they are scaled; then the real window, when
// there is a display to open it on.
#include "host/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/support/surface_pixel.h"

namespace {

using test_support::rgb_at;

using host::rect;

TEST(letterbox, keeps_4_to_3_centred_with_bars) {
    struct case_ {
        int w, h, frame_w, frame_h;
        bool integer;
        rect want;
    };
    const case_ cases[] = {
        {640, 480, 320, 200, false, {0, 0, 640, 480}},
        {1280, 960, 720, 400, false, {0, 0, 1280, 960}},
        {800, 480, 320, 200, false, {80, 0, 640, 480}},  // wide: bars left and right
        {640, 600, 720, 400, false, {0, 60, 640, 480}},  // tall: bars above and below
        {1920, 1080, 320, 200, false, {240, 0, 1440, 1080}},
        {641, 481, 320, 200, false, {0, 0, 640, 480}},
        {101, 100, 320, 200, false, {0, 12, 100, 75}},
        // Whole multiples on both axes: see integer_factors.
        {640, 480, 320, 200, true, {0, 40, 640, 400}},
        {1280, 960, 320, 200, true, {160, 80, 960, 800}},
        {1920, 1080, 320, 200, true, {320, 40, 1280, 1000}},
        {1920, 1080, 720, 400, true, {240, 140, 1440, 800}},
        {300, 225, 720, 400, true, {0, 0, 300, 225}},  // not even one frame fits: just fit
        {0, 480, 320, 200, false, {}},
    };
    for (const case_& c : cases)
        EXPECT_EQ(host::letterbox(c.w, c.h, c.frame_w, c.frame_h, c.integer), c.want)
            << c.w << "x" << c.h << " frame " << c.frame_w << "x" << c.frame_h
            << (c.integer ? " integer" : "");
}

TEST(integer_factors, the_pair_nearest_4_to_3_that_fits_and_the_largest_as_near) {
    struct case_ {
        int w, h, frame_w, frame_h;
        host::whole_factors want;
    };
    const case_ cases[] = {
        {640, 480, 320, 200, {2, 2}},     // 1.6 beats 0.8; of the two at 1.6 the larger
        {1280, 960, 320, 200, {3, 4}},    // 960 x 800, 1.2
        {1600, 1200, 320, 200, {5, 6}},   // exactly 4:3
        {1920, 1080, 320, 200, {4, 5}},   // 1280 x 1000, 1.28
        {3840, 2160, 320, 200, {8, 10}},  // 2560 x 2000 is as near (1.28) as 1600 x 1200
        {1280, 960, 720, 400, {1, 1}},    // 720 x 800 would be 0.9
        {2160, 1620, 720, 400, {3, 4}},  {719, 400, 720, 400, {0, 0}},
    };
    for (const case_& c : cases)
        EXPECT_EQ(host::integer_factors(c.w, c.h, c.frame_w, c.frame_h), c.want)
            << c.w << "x" << c.h << " frame " << c.frame_w << "x" << c.frame_h;
}

TEST(starting_size, the_largest_4_to_3_that_fits_or_the_scale_asked_for) {
    struct case_ {
        int scale, usable_w, usable_h;
        host::window_size want;
    };
    const case_ cases[] = {
        {0, 1366, 768, {960, 720, false}},
        {0, 1366, 700, {880, 660, false}},  // a panel takes some height
        {0, 1280, 1024, {1280, 960, false}},
        {0, 1920, 1080, {1440, 1080, false}},
        {1, 1366, 768, {640, 480, false}},
        {2, 1366, 768, {960, 720, true}},  // too large: says so
        {16, 1280, 1024, {1280, 960, true}},
        {0, 100, 50, {80, 60, false}},  // never smaller than 80 x 60
        {0, 0, 0, {640, 480, false}},   // a screen of unknown size
        {3, 0, 0, {1920, 1440, false}},
    };
    for (const case_& c : cases)
        EXPECT_EQ(host::starting_size(c.scale, c.usable_w, c.usable_h), c.want)
            << "scale " << c.scale << " on " << c.usable_w << "x" << c.usable_h;
}

// The window and the frame around it (openbox's: a 20 px title bar, 1 px sides, a 5 px
// bottom edge) inside the usable area, centred.
TEST(place_window, the_window_and_its_frame_fit_the_usable_area) {
    constexpr host::frame_extents openbox{20, 1, 5, 1}, none{};
    struct case_ {
        int scale;
        host::rect usable;
        host::frame_extents frame;
        host::window_place want;
    };
    const case_ cases[] = {
        {0, {0, 0, 1920, 1080}, openbox, {{1360, 1020, false}, 280, 37}},
        {3, {0, 0, 1920, 1080}, openbox, {{1360, 1020, true}, 280, 37}},  // too large: says so
        {2, {0, 0, 1920, 1080}, openbox, {{1280, 960, false}, 320, 67}},
        {0, {0, 0, 1920, 1080}, none, {{1440, 1080, false}, 240, 0}},
        {0, {0, 0, 1366, 768}, none, {{960, 720, false}, 203, 24}},
        {0, {0, 30, 1920, 1050}, openbox, {{1360, 1020, false}, 280, 52}},    // a panel on top
        {0, {1920, 0, 1280, 1024}, openbox, {{1200, 900, false}, 1960, 69}},  // a second screen
        {0, {0, 0, 100, 50}, openbox, {{80, 60, false}, 10, 20}},  // too small: the title shows
        {0, {0, 0, 0, 0}, openbox, {{640, 480, false}, 0, 0}},     // a screen of unknown size
    };
    for (const case_& c : cases) {
        const host::window_place got = host::place_window(c.scale, c.usable, c.frame);
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " in " + std::to_string(c.usable.w) +
                     "x" + std::to_string(c.usable.h) + "+" + std::to_string(c.usable.x) + "+" +
                     std::to_string(c.usable.y) + ", title " + std::to_string(c.frame.top));
        EXPECT_EQ(got.size, c.want.size);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        if (c.usable.w < 640) continue;
        EXPECT_GE(got.x - c.frame.left, c.usable.x);
        EXPECT_GE(got.y - c.frame.top, c.usable.y);
        EXPECT_LE(got.x + got.size.w + c.frame.right, c.usable.x + c.usable.w);
        EXPECT_LE(got.y + got.size.h + c.frame.bottom, c.usable.y + c.usable.h);
    }
}

monitor::image picture(std::uint32_t w, std::uint32_t h,
                       std::uint32_t (*colour)(std::uint32_t, std::uint32_t)) {
    monitor::image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t c = colour(x, y);
            std::uint8_t* p = &img.rgb[3 * (std::size_t(y) * w + x)];
            p[0] = std::uint8_t(c >> 16);
            p[1] = std::uint8_t(c >> 8);
            p[2] = std::uint8_t(c);
        }
    return img;
}

// All of a picture, as a frame that changed everywhere. The window draws from the frame
// until the next present, so the last one stays here.
void present_whole(host::window& win, const monitor::image& img) {
    static monitor::packed_image p;
    monitor::pack(img, p);
    win.present(p, std::vector<monitor::row_change>(
                       p.height, monitor::row_change::all(std::int32_t(p.width))));
}

// ---- the real window ----------------------------------------------------------------------

bool have_display() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* s = std::getenv(v); s && *s) return true;
    return false;
}

TEST(no_display, opening_says_so_in_one_line) {
    if (have_display()) GTEST_SKIP() << "there is a display";
    std::string error;
    auto w = host::window::open({}, error);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(error.rfind("no display", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

class real_window : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_display()) GTEST_SKIP() << "no display";
        std::string error;
        host::window_options o;
        o.scale = 1;
        o.title = "window test";
        win = host::window::open(o, error);
        ASSERT_NE(win, nullptr) << error;
    }

    // The only SDL window here, the surface that the surface path draws into, and whether
    // the window is fullscreen, as SDL has them.
    static SDL_Window* sdl_window() {
        for (Uint32 id = 1; id < 64; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
        return nullptr;
    }
    static SDL_Surface* surface() {
        SDL_Window* w = sdl_window();
        return w ? SDL_GetWindowSurface(w) : nullptr;
    }
    // SDL's fullscreen, or (with no window manager to do that, as under a bare Xvfb) a
    // borderless window over the whole screen.
    static bool fullscreen() {
        SDL_Window* w = sdl_window();
        if (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) return true;
        SDL_Rect screen{};
        SDL_GetDisplayBounds(0, &screen);
        int x = -1, y = -1, width = 0, height = 0;
        SDL_GetWindowPosition(w, &x, &y);
        SDL_GetWindowSize(w, &width, &height);
        return (SDL_GetWindowFlags(w) & SDL_WINDOW_BORDERLESS) && x == screen.x && y == screen.y &&
               width == screen.w && height == screen.h;
    }
    static void push_key(Uint32 type, SDL_Scancode sc, Uint16 mod = 0, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<host::window> win;
};

TEST_F(real_window, shows_frames_letterboxed_and_redraws_after_a_resize) {
    const monitor::image halves = picture(
        320, 200, [](std::uint32_t x, std::uint32_t) { return x < 160 ? 0xAA0000u : 0x0000AAu; });
    present_whole(*win, halves);
    if (SDL_GetRenderer(sdl_window()) != nullptr) GTEST_SKIP() << "drawn by SDL's renderer";
    SDL_Surface* s = surface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(rgb_at(s, 100, 240), 0xAA0000u);
    EXPECT_EQ(rgb_at(s, 540, 240), 0x0000AAu);

    // Only the changed rows are drawn again; the rest stays.
    monitor::image dot = halves;
    dot.rgb[3 * (100 * 320 + 10) + 1] = 0xFF;
    monitor::packed_image packed_dot;
    monitor::pack(dot, packed_dot);
    std::vector<monitor::row_change> changed(200);
    changed[100].add({10, 10});
    win->present(packed_dot, changed);
    EXPECT_EQ(rgb_at(s, 21, 241), 0xAAFF00u);
    EXPECT_EQ(rgb_at(s, 540, 240), 0x0000AAu);

    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_SetWindowSize(w, 800, 480);
    for (int i = 0; i < 100; ++i) {  // the window takes its new size through its events
        win->poll(20);
        if (surface() && surface()->w == 800) break;
    }
    win->poll();
    s = surface();
    ASSERT_EQ(s->w, 800) << "the window was not resized";
    EXPECT_EQ(rgb_at(s, 40, 240), 0u) << "the bars are black";
    EXPECT_EQ(rgb_at(s, 180, 240), 0xAA0000u);
    EXPECT_EQ(rgb_at(s, 620, 240), 0x0000AAu);

    present_whole(*win, picture(720, 400, [](std::uint32_t, std::uint32_t) { return 0x00AA00u; }));
    EXPECT_EQ(rgb_at(s, 400, 240), 0x00AA00u);
}

TEST_F(real_window, turns_sdl_keys_into_pc_keys_and_keeps_its_own_keys) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, 0, 1);  // SDL's repeat: the PC keyboard repeats itself
    push_key(SDL_KEYUP, SDL_SCANCODE_A);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F12);
    push_key(SDL_KEYUP, SDL_SCANCODE_F12);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    push_key(SDL_KEYUP, SDL_SCANCODE_RIGHT);  // already let go

    const host::window_events ev = win->poll();
    EXPECT_TRUE(ev.screenshot);
    EXPECT_FALSE(ev.quit);
    EXPECT_TRUE(fullscreen()) << "Alt+Enter";
    struct want_key {
        std::uint8_t code;
        bool extended, down;
    };
    const want_key want[] = {{0x1E, false, true},  {0x1E, false, false}, {0x38, false, true},
                             {0x38, false, false}, {0x4D, true, true},   {0x4D, true, false}};
    ASSERT_EQ(ev.keys.size(), std::size(want));
    for (std::size_t i = 0; i < ev.keys.size(); ++i) {
        EXPECT_EQ(ev.keys[i].key.code, want[i].code) << i;
        EXPECT_EQ(ev.keys[i].key.extended, want[i].extended) << i;
        EXPECT_EQ(ev.keys[i].down, want[i].down) << i;
    }
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_RALT);  // and back
    push_key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_RALT);
    EXPECT_TRUE(win->poll().keys.empty());
    EXPECT_FALSE(fullscreen());
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F11);  // F11 too, and the PC never sees it
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F11, 0, 1);
    push_key(SDL_KEYUP, SDL_SCANCODE_F11);
    EXPECT_TRUE(win->poll().keys.empty());
    EXPECT_TRUE(fullscreen()) << "F11";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(win->poll().quit);
}

}  // namespace
