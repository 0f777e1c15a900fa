/*
 * Shows emulated frames in an SDL window and turns SDL's events into key presses, a quit flag and
 * a screenshot request. Opening the window settles on one of two ways to draw: a renderer that
 * scales a texture, or the plain window surface, filled by the software scalers here. Presenting
 * compares a frame with a stored copy of the last one and passes just the span of changed rows to
 * the drawing code. Polling drains the event queue, and a redraw flag shared with presenting makes
 * it paint the stored copy again after a resize or exposure.
 */
#include "host/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace host {
namespace {

using clock = std::chrono::steady_clock;

constexpr int base_w = 640, base_h = 480;  // the 4:3 picture of one VGA frame

// ---- sampling ---------------------------------------------------------------------

// Nearest: the source pixel under the left (top) edge of destination pixel d. From 720
// text columns down to 640 this leaves out the ninth, mostly blank, dot column of each
// cell, where sampling at pixel centres would cut through the glyphs.
int nearest_tap(int d, int dst_size, int src_size) {
    // The 64-bit product keeps large sizes from overflowing. From 720 columns to 640, d = 7 gives
    // 7 and d = 8 gives 9, so source column 8 is skipped.
    return int(std::int64_t(d) * src_size / dst_size);
}

// Linear: the two source pixels around the centre of destination pixel d and the
// weight of the second, out of 256.
struct linear_tap {
    // Both indices stay inside the source, and `weight` runs from 0 to 255. At the edges both name
    // the same pixel with weight 0.
    int first, second, weight;
};
linear_tap linear_tap_for(int d, int dst_size, int src_size) {
    // The centre of d lies at (d + 1/2) * src / dst - 1/2 in source pixels; scaling by 2 * dst
    // keeps it in integers. Stretching 2 pixels to 4, d = 1 gives num = 2 of 8, so first = 0 and
    // weight = 64, a quarter of the second pixel. There d = 0 gives -2 and d = 3 gives first = 1,
    // and both clamp to an edge pixel.
    const long long num = (2ll * d + 1) * src_size - dst_size;  // 2 * dst_size * position
    if (num <= 0) return {0, 0, 0};
    const int first = int(num / (2ll * dst_size));
    if (first >= src_size - 1) return {src_size - 1, src_size - 1, 0};
    const int weight = int((num % (2ll * dst_size)) * 256 / (2ll * dst_size));
    return {first, first + 1, weight};
}

std::uint32_t pack(const std::uint8_t* rgb, const pixel_layout& l) {
    return std::uint32_t(rgb[0]) << l.r_shift | std::uint32_t(rgb[1]) << l.g_shift |
           std::uint32_t(rgb[2]) << l.b_shift | l.fixed_bits;
}

void scale_nearest(const image& f, int box_w, int box_h, int row_begin, int row_end,
                   const pixel_layout& l, std::uint32_t* dst, int pitch_px) {
    // The column map is worked out once, since it is the same for every row.
    std::vector<int> column(static_cast<std::size_t>(box_w));
    for (int x = 0; x < box_w; ++x) column[x] = nearest_tap(x, box_w, int(f.width));
    std::vector<std::uint32_t> packed(f.width);
    int packed_row = -1;
    for (int y = row_begin; y < row_end; ++y) {
        std::uint32_t* out = dst + std::ptrdiff_t(y) * pitch_px;
        const int sy = nearest_tap(y, box_h, int(f.height));
        // nearest_tap never decreases with y, so rows that share a source row are adjacent and the
        // row just above already holds the result. The first row of a call never takes this path,
        // so nothing outside the requested rows is read.
        if (sy == packed_row && y > row_begin) {  // a row shown again: copy it
            std::memcpy(out, out - pitch_px, std::size_t(box_w) * 4);
            continue;
        }
        const std::uint8_t* src = &f.rgb[std::size_t(sy) * f.width * 3];
        for (std::uint32_t x = 0; x < f.width; ++x) packed[x] = pack(src + 3 * x, l);
        packed_row = sy;
        for (int x = 0; x < box_w; ++x) out[x] = packed[column[x]];
    }
}

// Blends two pixels of four 8-bit lanes, `w` of 256 parts of b, two lanes per multiply.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    // Each lane product sum is at most 255 * 256 = 65280, which fits in 16 bits, so no lane
    // carries into its neighbour. The odd lanes are moved down before the multiply, which leaves
    // their results in the high bytes where they belong, with no shift back. Lanes of 0 and 255 at
    // w = 64 give 16320 >> 8 = 63.
    const std::uint32_t v = 256 - w;
    const std::uint32_t even = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const std::uint32_t odd = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return even | odd;
}

// One row of blends, lane by lane in 16 bits (a*v + b*w stays below 65536), in blocks
// of a fixed size, which the compiler turns into vector code; the rows never overlap.
void blend_bytes(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                 std::uint32_t w, std::uint8_t* __restrict out, int bytes) {
    const std::uint16_t wb = std::uint16_t(w), wa = std::uint16_t(256 - w);
    constexpr int block = 16;
    int i = 0;
    for (; i + block <= bytes; i += block)
        for (int j = 0; j < block; ++j)
            out[i + j] = std::uint8_t(std::uint16_t(a[i + j] * wa + b[i + j] * wb) >> 8);
    // Finishes the bytes left over when the length is not a multiple of the block.
    for (; i < bytes; ++i) out[i] = std::uint8_t(std::uint16_t(a[i] * wa + b[i] * wb) >> 8);
}

// Every byte gets the same weight, so the order of the colour lanes in a pixel does not matter.
// Bits equal in both pixels, such as the layout's fixed ones, come out unchanged, because the two
// weights add up to 256.
void blend_row(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t w,
               std::uint32_t* out, int n) {
    blend_bytes(reinterpret_cast<const std::uint8_t*>(a), reinterpret_cast<const std::uint8_t*>(b),
                w, reinterpret_cast<std::uint8_t*>(out), 4 * n);
}

void scale_linear(const image& f, int box_w, int box_h, int row_begin, int row_end,
                  const pixel_layout& l, std::uint32_t* dst, int pitch_px) {
    std::vector<linear_tap> column(static_cast<std::size_t>(box_w));
    for (int x = 0; x < box_w; ++x) column[x] = linear_tap_for(x, box_w, int(f.width));
    // Two source rows, each already stretched across the box.
    std::vector<std::uint32_t> packed(f.width);
    // Rows are blended across first and down second. Keeping two stretched rows means that, when
    // enlarging, many destination rows reuse them and only the vertical blend is repeated.
    std::vector<std::uint32_t> wide[2] = {std::vector<std::uint32_t>(std::size_t(box_w)),
                                          std::vector<std::uint32_t>(std::size_t(box_w))};
    int wide_row[2] = {-1, -1};
    auto stretched = [&](int sy) -> const std::uint32_t* {
        for (int i = 0; i < 2; ++i)
            if (wide_row[i] == sy) return wide[i].data();
        // Replaces the row with the lower number. When the second row of a pair is fetched, the
        // first is already cached and the other slot holds an earlier row or -1, so the pointer to
        // the first stays valid. With rows 0 and 1 cached and 4 and 5 wanted, 4 replaces 0 and
        // then 5 replaces 1.
        const int i = wide_row[0] < wide_row[1] ? 0 : 1;  // rows only move down
        const std::uint8_t* src = &f.rgb[std::size_t(sy) * f.width * 3];
        for (std::uint32_t x = 0; x < f.width; ++x) packed[x] = pack(src + 3 * x, l);
        std::uint32_t* out = wide[i].data();
        for (int x = 0; x < box_w; ++x) {
            const linear_tap t = column[x];
            out[x] = blend(packed[t.first], packed[t.second], std::uint32_t(t.weight));
        }
        wide_row[i] = sy;
        return out;
    };
    for (int y = row_begin; y < row_end; ++y) {
        const linear_tap t = linear_tap_for(y, box_h, int(f.height));
        const std::uint32_t* a = stretched(t.first);
        std::uint32_t* out = dst + std::ptrdiff_t(y) * pitch_px;
        // Covers the clamped top and bottom edges and exact hits; the second source row need not
        // be stretched for them.
        if (t.weight == 0) {
            std::memcpy(out, a, std::size_t(box_w) * 4);
            continue;
        }
        const std::uint32_t* b = stretched(t.second);
        blend_row(a, b, std::uint32_t(t.weight), out, box_w);
    }
}

// ---- choosing the path ----------------------------------------------------------------

// A render node (or the NVIDIA driver's device) means a GPU that SDL's renderer can use;
// without one, OpenGL is Mesa's software rasterizer.
bool machine_has_gpu() {
    // An empty value or "0" counts as not set; anything else rules out the GPU before the device
    // files are looked at.
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (soft && *soft && std::strcmp(soft, "0") != 0) return false;
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
    // With the error_code overload, a missing /dev/dri yields an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
}

// A renderer can still land on software, e.g. a display server without direct rendering.
bool renderer_is_software(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    // A renderer that cannot be described counts as software, so the automatic choice falls back
    // to the surface.
    if (SDL_GetRendererInfo(r, &info) != 0) return true;
    if ((info.flags & SDL_RENDERER_SOFTWARE) || std::strcmp(info.name, "software") == 0) return true;
    // SDL's OpenGL and OpenGL ES drivers share this prefix, and these can run on a software
    // rasterizer, so the GL implementation's own name has to be asked for. Other drivers are taken
    // as hardware.
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using get_string = const unsigned char* (*)(unsigned int);
    // glGetString needs a current GL context, so this must run while the renderer just created
    // still has its own current.
    auto gl_get_string = reinterpret_cast<get_string>(SDL_GL_GetProcAddress("glGetString"));
    if (!gl_get_string) return false;
    constexpr unsigned int gl_renderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(gl_get_string(gl_renderer));
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(name, soft)) return true;
    return false;
}

// The video drivers to try, when the user has not named one: the display servers that
// the environment points to. SDL would otherwise fall back to an invisible window.
std::string video_drivers() {
    // The result is a comma-separated list in order of preference, with x11 ahead of wayland when
    // both are set. Drawing straight to the screen through KMSDRM is considered only when neither
    // is, and an empty list makes open() fail.
    std::string list;
    auto add = [&](const char* d) { list += list.empty() ? d : std::string(",") + d; };
    if (const char* x = std::getenv("DISPLAY"); x && *x) add("x11");
    if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) add("wayland");
    std::error_code ec;
    if (list.empty() && std::filesystem::exists("/dev/dri/card0", ec)) add("KMSDRM");
    return list;
}

}  // namespace

// ---- pure helpers ---------------------------------------------------------------------

rect letterbox(int window_w, int window_h, int frame_rows, bool integer_scale) {
    if (window_w <= 0 || window_h <= 0) return {};
    // The height is limited by the window or by its width at 4:3, whichever is smaller. A 1920 x
    // 1080 window gives h = 1080, w = 1440 and a left bar of 240.
    int h = std::min(window_h, window_w * 3 / 4);
    // Cuts the height to a whole multiple of the frame's rows: 1080 with 400 rows becomes 800. A
    // box shorter than the frame is left as it is. Only the height is made whole; the width
    // follows from 4:3.
    if (integer_scale && frame_rows > 0 && h >= frame_rows) h -= h % frame_rows;
    // Adding 1 before dividing rounds to the nearest pixel: h = 800 gives 3201 / 3 = 1067.
    const int w = std::min(window_w, (4 * h + 1) / 3);
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

// `dst` addresses row 0 of the box even when only a later span is drawn, and `pitch_px` counts
// pixels, not bytes. Rows are clamped to the box, and an empty frame or one with too few bytes
// draws nothing. Any span gives the same pixels as a full draw, which is what makes partial
// updates possible.
void scale_frame(const image& frame, int box_w, int box_h, int row_begin, int row_end,
                 bool smooth, const pixel_layout& layout, std::uint32_t* dst, int pitch_px) {
    if (frame.width == 0 || frame.height == 0 || box_w <= 0 || box_h <= 0) return;
    if (frame.rgb.size() < std::size_t(frame.width) * frame.height * 3) return;
    row_begin = std::max(row_begin, 0);
    row_end = std::min(row_end, box_h);
    if (row_begin >= row_end) return;
    if (smooth)
        scale_linear(frame, box_w, box_h, row_begin, row_end, layout, dst, pitch_px);
    else
        scale_nearest(frame, box_w, box_h, row_begin, row_end, layout, dst, pitch_px);
}

// Finds the box rows that sample any changed frame row, using the same taps as the scalers so that
// the two agree. With 400 rows shown in 800, a change in row 10 touches box rows 20 to 21 with
// nearest sampling, but 19 to 22 when smooth, since the neighbours blend it in. When shrinking
// with nearest sampling, a changed row may reach no box row at all.
row_span box_rows_for(int frame_rows, int box_h, int frame_first, int frame_last, bool smooth) {
    row_span s{box_h, -1};
    for (int y = 0; y < box_h; ++y) {
        int lo, hi;
        if (smooth) {
            const linear_tap t = linear_tap_for(y, box_h, frame_rows);
            lo = t.first;
            hi = t.second;
        } else {
            lo = hi = nearest_tap(y, box_h, frame_rows);
        }
        if (hi < frame_first || lo > frame_last) continue;
        s.first = std::min(s.first, y);
        s.last = y;
    }
    return s.last < 0 ? row_span{} : s;
}

// ---- the window -----------------------------------------------------------------------

struct window::state {
    window_options options;
    SDL_Window* win = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::uint32_t texture_w = 0, texture_h = 0;
    render_path path = render_path::surface;
    std::uint32_t wake_type = 0;
    // Set by wake(), which is const, and cleared when the event is handled; atomic so that the two
    // may run on different threads.
    mutable std::atomic<bool> wake_pending{false};

    image shown;              // the frame last presented
    bool have_shown = false;
    bool redraw = true;       // the whole window must be drawn again
    std::vector<std::uint32_t> convert;  // for window surfaces that are not 32-bit
    const SDL_Surface* last_surface = nullptr;  // a new one starts out blank
    int last_surface_w = 0, last_surface_h = 0;

    // Keys reported as down whose release has not been reported yet, indexed by scancode.
    bool held[SDL_NUM_SCANCODES] = {};
    bool swallowed[SDL_NUM_SCANCODES] = {};  // Alt+Enter, F12: their releases are ours too

    // About 60 Hz, kept when the display does not report its rate.
    clock::duration refresh_period = std::chrono::microseconds(16'667);
    clock::time_point last_refresh{};

    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order, and the video subsystem last.
    ~state() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void draw(int first_row, int last_row);
    void draw_surface(int first_row, int last_row);
    void draw_accelerated(int first_row, int last_row);
    void wait_refresh();
    void handle(const SDL_Event& e, window_events& out);
};

window::window(std::unique_ptr<state> s) : s_(std::move(s)) {}
window::~window() = default;

// Returns null with `error` set on failure. The order matters: hints are set before the video
// subsystem starts, and the window exists before a renderer or surface is asked for.
std::unique_ptr<window> window::open(const window_options& options, std::string& error) {
    const bool want_gpu = options.path == render_path::accelerated ||
                          (options.path == render_path::automatic && machine_has_gpu());
    // Without a GPU, SDL would back even the plain window surface with a (software)
    // OpenGL renderer; shared memory to the X server is far cheaper.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A driver named by the user is left alone; otherwise only those the environment points to are
    // offered.
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); !chosen || !*chosen) {
        const std::string drivers = video_drivers();
        if (drivers.empty()) {
            error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // Created only once the subsystem is up, so that its destructor's quit matches a successful
    // init. From here on, every early return releases what has been made so far.
    auto s = std::make_unique<state>();
    s->options = options;

    // Whole steps of 640 x 480 down to what the screen has room for.
    int scale = std::max(options.scale, 1);
    SDL_Rect usable{};
    // With 1920 x 1040 usable, a scale of 3 needs 1440 rows and drops to 2, which is 1280 x 960.
    // The scale never goes below 1, even on a smaller screen.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        while (scale > 1 && (scale * base_w > usable.w || scale * base_h > usable.h)) --scale;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s->win = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              scale * base_w, scale * base_h, flags);
    if (!s->win) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(s->win, base_w / 4, base_h / 4);
    if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);

    if (want_gpu) {
        Uint32 rflags = SDL_RENDERER_ACCELERATED;
        if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
        s->renderer = SDL_CreateRenderer(s->win, -1, rflags);
        // Only the automatic choice rejects a software renderer; a caller that asked for the
        // accelerated path keeps whatever SDL created. If none could be created, both end up on
        // the surface.
        if (s->renderer && options.path == render_path::automatic &&
            renderer_is_software(s->renderer)) {
            SDL_DestroyRenderer(s->renderer);
            s->renderer = nullptr;
        }
    }
    if (s->renderer) {
        s->path = render_path::accelerated;
    } else {
        // Asking for the surface now turns a failure into an error from open() rather than a
        // window that stays blank.
        if (!SDL_GetWindowSurface(s->win)) {
            error = std::string("cannot draw in it: ") + SDL_GetError();
            return nullptr;
        }
        s->path = render_path::surface;
    }

    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(s->win, &mode) == 0 && mode.refresh_rate > 0)
        s->refresh_period = std::chrono::nanoseconds(1'000'000'000 / mode.refresh_rate);
    // A private event type lets wake() end a blocking wait without being mistaken for input.
    s->wake_type = SDL_RegisterEvents(1);
    return std::unique_ptr<window>(new window(std::move(s)));
}

// Frames with a zero dimension or too few bytes are ignored. Otherwise the changed rows are
// narrowed from both ends and `shown` is brought up to date before drawing, because the draw
// functions read only `shown`.
void window::present(const image& frame) {
    state& s = *s_;
    if (frame.width == 0 || frame.height == 0 ||
        frame.rgb.size() < std::size_t(frame.width) * frame.height * 3)
        return;
    const std::size_t row_bytes = std::size_t(frame.width) * 3;
    int first = 0, last = int(frame.height) - 1;
    if (!s.have_shown || s.shown.width != frame.width || s.shown.height != frame.height) {
        s.shown = frame;
        s.have_shown = true;
        s.redraw = true;
    } else {
        // Changes in rows 16 and 31 alone give the span 16 to 31, with the equal rows between
        // included. For an identical frame of 400 rows, first stops at 400 and last stays 399, so
        // the second loop ends at once and the copy is empty.
        while (first <= last && std::memcmp(&frame.rgb[first * row_bytes],
                                            &s.shown.rgb[first * row_bytes], row_bytes) == 0)
            ++first;
        while (last >= first && std::memcmp(&frame.rgb[last * row_bytes],
                                            &s.shown.rgb[last * row_bytes], row_bytes) == 0)
            --last;
        std::copy(frame.rgb.begin() + first * row_bytes, frame.rgb.begin() + (last + 1) * row_bytes,
                  s.shown.rgb.begin() + first * row_bytes);
    }
    if (first > last && !s.redraw) {
        // Nothing new. With vsync the caller still expects one refresh to pass.
        if (s.options.vsync) {
            // The empty span uploads nothing but presents the same texture again, which lets the
            // renderer's vsync set the pace.
            if (s.path == render_path::accelerated)
                s.draw(0, -1);
            else
                s.wait_refresh();
        }
        return;
    }
    // The span may be empty here when a redraw is due; the surface path then paints the whole box,
    // and the accelerated path reuses its texture.
    s.draw(first, last);
}

void window::state::draw(int first_row, int last_row) {
    if (path == render_path::accelerated)
        draw_accelerated(first_row, last_row);
    else
        draw_surface(first_row, last_row);
    // Cleared only after drawing, since draw_surface both reads the flag and may raise it.
    redraw = false;
}

void window::state::wait_refresh() {
    // Surfaces have no vsync: present at the display's rate by the clock instead. With a
    // renderer this only guards against a present that does not block.
    const clock::time_point now = clock::now();
    const clock::duration floor =
        path == render_path::accelerated ? refresh_period / 2 : refresh_period;
    // At 60 Hz on a surface, a call 10 ms after the last refresh sleeps until 16.667 ms, while one
    // after 20 ms returns at once.
    clock::time_point next = last_refresh + floor;
    if (next > now) {
        std::this_thread::sleep_until(next);
    } else {
        next = now;
    }
    // Recording the planned instant rather than the wake-up time keeps oversleeping from adding
    // up. A late call restarts from now, so there is no burst to catch up.
    last_refresh = next;
}

void window::state::draw_surface(int first_row, int last_row) {
    SDL_Surface* surface = SDL_GetWindowSurface(win);  // made anew after a resize
    if (!surface) return;
    if (surface != last_surface || surface->w != last_surface_w || surface->h != last_surface_h) {
        redraw = true;  // resized before its event came through
        last_surface = surface;
        last_surface_w = surface->w;
        last_surface_h = surface->h;
    }
    const rect box = letterbox(surface->w, surface->h, int(shown.height), options.integer_scale);
    row_span rows{0, box.h - 1};
    if (!redraw) rows = box_rows_for(int(shown.height), box.h, first_row, last_row, options.smooth);
    if (rows.last < rows.first && !redraw) return;

    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    // A full redraw also blanks the bars around the box; a partial one leaves them alone.
    if (redraw) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const SDL_PixelFormat* f = surface->format;
    auto* base = static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t(box.y) * surface->pitch;
    if (box.w > 0 && box.h > 0) {
        if (f->BytesPerPixel == 4) {
            // Using the alpha mask as the fixed bits makes each pixel opaque on surfaces that have
            // an alpha channel.
            pixel_layout l{f->Rshift, f->Gshift, f->Bshift, f->Amask};
            scale_frame(shown, box.w, box.h, rows.first, rows.last + 1, options.smooth, l,
                        reinterpret_cast<std::uint32_t*>(base) + box.x, surface->pitch / 4);
        } else {
            // Other depths go through a 32-bit buffer that holds just the rows to be drawn. The
            // default layout used to fill it has to match the RGB888 format named in the
            // conversion.
            const int n = rows.last - rows.first + 1;
            convert.resize(std::size_t(box.w) * n);
            scale_frame(shown, box.w, box.h, rows.first, rows.last + 1, options.smooth, {},
                        convert.data() - std::ptrdiff_t(rows.first) * box.w, box.w);
            SDL_ConvertPixels(box.w, n, SDL_PIXELFORMAT_RGB888, convert.data(), box.w * 4, f->format,
                              base + std::ptrdiff_t(rows.first) * surface->pitch +
                                  std::ptrdiff_t(box.x) * f->BytesPerPixel,
                              surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

    // The wait sits between drawing and showing, so the time spent scaling does not delay the
    // picture past its refresh.
    if (options.vsync) wait_refresh();
    if (redraw) {
        SDL_UpdateWindowSurface(win);
    } else {
        const SDL_Rect changed{box.x, box.y + rows.first, box.w, rows.last - rows.first + 1};
        SDL_UpdateWindowSurfaceRects(win, &changed, 1);
    }
}

void window::state::draw_accelerated(int first_row, int last_row) {
    // A new texture has no defined contents, so the span is widened to the whole frame whatever
    // the caller passed.
    if (!texture || texture_w != shown.width || texture_h != shown.height) {
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                    int(shown.width), int(shown.height));
        if (!texture) return;
        SDL_SetTextureScaleMode(texture, options.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        texture_w = shown.width;
        texture_h = shown.height;
        first_row = 0;
        last_row = int(shown.height) - 1;
    }
    if (first_row <= last_row) {
        const SDL_Rect rows{0, first_row, int(shown.width), last_row - first_row + 1};
        SDL_UpdateTexture(texture, &rows, &shown.rgb[std::size_t(first_row) * shown.width * 3],
                          int(shown.width) * 3);
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    const rect box = letterbox(out_w, out_h, int(shown.height), options.integer_scale);
    const SDL_Rect dst{box.x, box.y, box.w, box.h};
    // The whole output is cleared and copied on each present, because a renderer's back buffer is
    // not guaranteed to keep its contents afterwards. Only the texture upload is limited to the
    // changed rows.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
    if (options.vsync) wait_refresh();
}

// Zero does not wait, a negative value waits until an event comes, and a positive one waits at
// most that many milliseconds.
window_events window::poll(int wait_ms) {
    state& s = *s_;
    window_events out;
    SDL_Event e;
    int got = wait_ms == 0   ? SDL_PollEvent(&e)
              : wait_ms < 0 ? SDL_WaitEvent(&e)
                            : SDL_WaitEventTimeout(&e, wait_ms);
    while (got) {
        s.handle(e, out);
        got = SDL_PollEvent(&e);
    }
    // Done once after the queue is empty, so a burst of resize events costs one draw. Before the
    // first frame there is nothing to paint and the flag stays set.
    if (s.redraw && s.have_shown) s.draw(0, int(s.shown.height) - 1);
    return out;
}

void window::state::handle(const SDL_Event& e, window_events& out) {
    if (e.type == wake_type) {
        // Cleared on receipt, so that a wake() from now on queues a new event.
        wake_pending = false;
        return;
    }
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
                    // The releases would go to another window: let go of everything now.
                    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
                        // Only keys the emulated keyboard believes are down get a release.
                        // Clearing `held` also makes a real release that still arrives later be
                        // ignored.
                        if (!held[sc]) continue;
                        held[sc] = false;
                        if (auto k = emu_key_for(SDL_Scancode(sc))) out.keys.push_back({*k, false});
                    }
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    out.quit = true;
                    break;
            }
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            break;
        default:
            return;
    }
    const SDL_Scancode sc = e.key.keysym.scancode;
    if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
    const bool down = e.type == SDL_KEYDOWN;
    // Repeats skip the shortcuts, so holding Alt+Enter toggles once and holding F12 asks for one
    // screenshot; the `swallowed` test below then drops them.
    if (down && !e.key.repeat) {
        if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT)) {
            swallowed[sc] = true;
            const bool on = !(SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN);
            SDL_SetWindowFullscreen(win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
            redraw = true;
            return;
        }
        if (sc == SDL_SCANCODE_F12) {
            swallowed[sc] = true;
            out.screenshot = true;
            return;
        }
    }
    // Once its press was taken as a shortcut, a key stays hidden from the emulated keyboard up to
    // and including its release, even if Alt is let go first.
    if (swallowed[sc]) {
        if (!down) swallowed[sc] = false;
        return;
    }
    const auto ev = key_event_for(e.key);
    if (!ev) return;
    if (!down && !held[sc]) return;  // pressed elsewhere, or already let go at focus loss
    held[sc] = down;
    out.keys.push_back(*ev);
}

void window::wake() const {
    if (s_->wake_pending.exchange(true)) return;  // one waiting wake-up is enough
    SDL_Event e{};
    e.type = s_->wake_type;
    // SDL_PushEvent returns 1 only when the event was queued. Otherwise the flag is taken back, or
    // later wake-ups would be suppressed for an event that never arrives.
    if (SDL_PushEvent(&e) != 1) s_->wake_pending = false;
}

void window::set_fullscreen(bool on) {
    SDL_SetWindowFullscreen(s_->win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    s_->redraw = true;
}

// SDL's desktop fullscreen flag includes this bit, so the test covers the mode used here.
bool window::fullscreen() const { return SDL_GetWindowFlags(s_->win) & SDL_WINDOW_FULLSCREEN; }

render_path window::path() const { return s_->path; }

std::string window::renderer_name() const {
    if (!s_->renderer) return "surface";
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s_->renderer, &info);
    return info.name ? info.name : "renderer";
}

}  // namespace host
