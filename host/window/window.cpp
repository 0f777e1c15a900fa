#include "host/window/window.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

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
    return int(std::int64_t(d) * src_size / dst_size);
}

// Linear: the two source pixels around the centre of destination pixel d and the
// weight of the second, out of 256.
struct linear_tap {
    int first, second, weight;
};
linear_tap linear_tap_for(int d, int dst_size, int src_size) {
    const long long num = (2ll * d + 1) * src_size - dst_size;  // 2 * dst_size * position
    if (num <= 0) return {0, 0, 0};
    const int first = int(num / (2ll * dst_size));
    if (first >= src_size - 1) return {src_size - 1, src_size - 1, 0};
    const int weight = int((num % (2ll * dst_size)) * 256 / (2ll * dst_size));
    return {first, first + 1, weight};
}

// Blends two pixels of four 8-bit lanes, `w` of 256 parts of b, two lanes per multiply.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t v = 256 - w;
    const std::uint32_t even = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const std::uint32_t odd =
        (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return even | odd;
}

// One axis of the box: the source pixels each box pixel is made from, and back, the box
// pixels each source pixel goes into.
struct axis_taps {
    int src = 0, dst = 0;
    bool smooth = false;
    std::vector<int> nearest;        // per box pixel
    std::vector<linear_tap> linear;  // per box pixel, when smooth
    std::vector<int> lo,
        hi;  // per source pixel: the first box pixel at or after it, the last up to it

    void prepare(int src_size, int dst_size, bool smooth_taps) {
        if (src == src_size && dst == dst_size && smooth == smooth_taps) return;
        src = src_size, dst = dst_size, smooth = smooth_taps;
        nearest.resize(std::size_t(dst));
        linear.resize(smooth ? std::size_t(dst) : 0);
        lo.assign(std::size_t(src), dst);
        hi.assign(std::size_t(src), -1);
        for (int d = 0; d < dst; ++d) {
            int a, b;
            if (smooth) {
                linear[std::size_t(d)] = linear_tap_for(d, dst, src);
                a = linear[std::size_t(d)].first, b = linear[std::size_t(d)].second;
            } else {
                a = b = nearest[std::size_t(d)] = nearest_tap(d, dst, src);
            }
            for (int i = a; i <= b; ++i) {
                lo[std::size_t(i)] = std::min(lo[std::size_t(i)], d);
                hi[std::size_t(i)] = std::max(hi[std::size_t(i)], d);
            }
        }
        // A source pixel that no box pixel uses (when shrinking) takes the box pixels
        // around it, so that a range of source pixels maps to the box pixels between.
        for (int i = src - 2; i >= 0; --i)
            lo[std::size_t(i)] = std::min(lo[std::size_t(i)], lo[std::size_t(i + 1)]);
        for (int i = 1; i < src; ++i)
            hi[std::size_t(i)] = std::max(hi[std::size_t(i)], hi[std::size_t(i - 1)]);
    }

    // The box pixels made from source pixels first..last (none when last < first).
    monitor::column_span box_pixels(int first, int last) const {
        if (last < first) return {};
        const int a = lo[std::size_t(first)], b = hi[std::size_t(last)];
        return a <= b ? monitor::column_span{a, b} : monitor::column_span{};
    }
};

// A frame's picture drawn into a box of the window: a row at a time, only over the
// columns asked for, in the surface's pixel layout.
class box_painter {
public:
    void prepare(const monitor::packed_image& f, int box_w, int box_h, bool smooth) {
        columns_.prepare(int(f.width), box_w, smooth);
        rows_.prepare(int(f.height), box_h, smooth);
    }
    const axis_taps& columns() const { return columns_; }
    const axis_taps& rows() const { return rows_; }

    // Box row y over columns x0..x1. `above` is box row y - 1 when it was drawn just
    // before over at least these columns; a row that repeats it is copied.
    void paint_row(const monitor::packed_image& f, int y, int x0, int x1, const pixel_layout& l,
                   std::uint32_t* out, const std::uint32_t* above) {
        const bool identity =
            l.r_shift == 16 && l.g_shift == 8 && l.b_shift == 0 && l.fixed_bits == 0;
        if (rows_.smooth) {
            identity ? smooth_row<true>(f, y, x0, x1, l, out)
                     : smooth_row<false>(f, y, x0, x1, l, out);
            return;
        }
        const int sy = rows_.nearest[std::size_t(y)];
        if (above && y > 0 && rows_.nearest[std::size_t(y - 1)] == sy) {
            std::memcpy(out + x0, above + x0, std::size_t(x1 - x0 + 1) * 4);
            return;
        }
        const std::uint32_t* src = &f.pixels[std::size_t(sy) * f.width];
        const int* tap = columns_.nearest.data();
        if (identity) {
            for (int x = x0; x <= x1; ++x) out[x] = src[tap[x]];
        } else {
            for (int x = x0; x <= x1; ++x) out[x] = convert(src[tap[x]], l);
        }
    }

private:
    static std::uint32_t convert(std::uint32_t v, const pixel_layout& l) {
        return (v >> 16 & 0xFF) << l.r_shift | (v >> 8 & 0xFF) << l.g_shift |
               (v & 0xFF) << l.b_shift | l.fixed_bits;
    }

    template <bool identity>
    void smooth_row(const monitor::packed_image& f, int y, int x0, int x1, const pixel_layout& l,
                    std::uint32_t* out) {
        const linear_tap ty = rows_.linear[std::size_t(y)];
        const std::uint32_t* a = &f.pixels[std::size_t(ty.first) * f.width];
        const std::uint32_t* b = &f.pixels[std::size_t(ty.second) * f.width];
        const auto wy = std::uint32_t(ty.weight);
        for (int x = x0; x <= x1; ++x) {
            const linear_tap t = columns_.linear[std::size_t(x)];
            std::uint32_t v = blend(a[t.first], a[t.second], std::uint32_t(t.weight));
            if (wy) v = blend(v, blend(b[t.first], b[t.second], std::uint32_t(t.weight)), wy);
            out[x] = identity ? v : convert(v, l);
        }
    }

    axis_taps columns_, rows_;
};

monitor::packed_image packed_copy(const monitor::image& f) {
    monitor::packed_image p{f.width, f.height,
                            std::vector<std::uint32_t>(std::size_t(f.width) * f.height)};
    const std::uint8_t* src = f.rgb.data();
    for (std::uint32_t& v : p.pixels) {
        v = std::uint32_t(src[0]) << 16 | std::uint32_t(src[1]) << 8 | src[2];
        src += 3;
    }
    return p;
}

// ---- choosing the path ----------------------------------------------------------------

// A render node (or the NVIDIA driver's device) means a GPU that SDL's renderer can use;
// without one, OpenGL is Mesa's software rasterizer.
bool machine_has_gpu() {
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (soft && *soft && std::strcmp(soft, "0") != 0) return false;
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
}

// A renderer can still land on software, e.g. a display server without direct rendering.
bool renderer_is_software(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0) return true;
    if ((info.flags & SDL_RENDERER_SOFTWARE) || std::strcmp(info.name, "software") == 0)
        return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using get_string = const unsigned char* (*)(unsigned int);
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
    std::string list;
    auto add = [&](const char* d) { list += list.empty() ? d : std::string(",") + d; };
    if (const char* x = std::getenv("DISPLAY"); x && *x) add("x11");
    if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) add("wayland");
    std::error_code ec;
    if (list.empty() && std::filesystem::exists("/dev/dri/card0", ec)) add("KMSDRM");
    return list;
}

// ---- the window surface ---------------------------------------------------------------

// The first frame fills all of a new window surface. Its memory is shared with the X
// server and comes into being a page at a time as it is first written; asking for all of
// it at once is cheaper than taking a fault on each page.
void prefault(const SDL_Surface* surface) {
#ifdef MADV_POPULATE_WRITE
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(surface->pixels);
    const std::uintptr_t end = begin + std::size_t(surface->pitch) * std::size_t(surface->h);
    const std::uintptr_t first = begin & ~(page - 1);
    madvise(reinterpret_cast<void*>(first), end - first,
            MADV_POPULATE_WRITE);  // a hint: failure is fine
#else
    (void)surface;
#endif
}

}  // namespace

// ---- pure helpers ---------------------------------------------------------------------

rect letterbox(int window_w, int window_h, int frame_rows, bool integer_scale) {
    if (window_w <= 0 || window_h <= 0) return {};
    int h = std::min(window_h, window_w * 3 / 4);
    if (integer_scale && frame_rows > 0 && h >= frame_rows) h -= h % frame_rows;
    const int w = std::min(window_w, (4 * h + 1) / 3);
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

void scale_frame(const monitor::image& frame, int box_w, int box_h, int row_begin, int row_end,
                 bool smooth, const pixel_layout& layout, std::uint32_t* dst, int pitch_px) {
    if (frame.width == 0 || frame.height == 0 || box_w <= 0 || box_h <= 0) return;
    if (frame.rgb.size() < std::size_t(frame.width) * frame.height * 3) return;
    row_begin = std::max(row_begin, 0);
    row_end = std::min(row_end, box_h);
    if (row_begin >= row_end) return;
    const monitor::packed_image packed = packed_copy(frame);
    box_painter painter;
    painter.prepare(packed, box_w, box_h, smooth);
    for (int y = row_begin; y < row_end; ++y) {
        std::uint32_t* out = dst + std::ptrdiff_t(y) * pitch_px;
        painter.paint_row(packed, y, 0, box_w - 1, layout, out,
                          y > row_begin ? out - pitch_px : nullptr);
    }
}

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
    mutable std::atomic<bool> wake_pending{false};

    monitor::packed_image shown;  // the frame last presented
    bool have_shown = false;
    bool redraw = true;  // the whole window must be drawn again
    std::vector<monitor::row_change>
        shown_changed;               // per frame row, the pixels the last present changed
    monitor::packed_image incoming;  // an RGB frame, packed
    std::vector<monitor::row_change> incoming_changed;

    box_painter painter;
    std::vector<monitor::row_change>
        box_changed;              // per box row, the box columns to draw (none between draws)
    std::vector<int> box_rows;    // the box rows that have some, in order
    std::vector<SDL_Rect> rects;  // what goes to the display server
    std::vector<std::uint32_t> convert;         // the box, for window surfaces that are not 32-bit
    const SDL_Surface* last_surface = nullptr;  // a new one starts out blank
    int last_surface_w = 0, last_surface_h = 0;

    bool held[SDL_NUM_SCANCODES] = {};
    bool swallowed[SDL_NUM_SCANCODES] = {};  // Alt+Enter, F12: their releases are ours too

    clock::duration refresh_period = std::chrono::microseconds(16'667);
    clock::time_point last_refresh{};

    ~state() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void take(const monitor::packed_image& frame, const std::vector<monitor::row_change>& changed);
    void draw(bool only_changes);
    void draw_surface(bool only_changes);
    void draw_accelerated(bool only_changes);
    void paint_box(std::uint32_t* origin, int pitch_px, const pixel_layout& l);
    void forget_box_rows();
    void collect_rects(const rect& box);
    void wait_refresh();
    void handle(const SDL_Event& e, window_events& out);
};

window::window(std::unique_ptr<state> s) : s_(std::move(s)) {}
window::~window() = default;

std::unique_ptr<window> window::open(const window_options& options, std::string& error) {
    const bool want_gpu = options.path == render_path::accelerated ||
                          (options.path == render_path::automatic && machine_has_gpu());
    // Without a GPU, SDL would back even the plain window surface with a (software)
    // OpenGL renderer; shared memory to the X server is far cheaper.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Keys come as scancodes and text input stays off, so the input method that SDL opens
    // on X11 needs no compose table; parsing the locale's (thousands of lines) was the
    // largest part of opening the window.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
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
    auto s = std::make_unique<state>();
    s->options = options;

    // Whole steps of 640 x 480 down to what the screen has room for.
    int scale = std::max(options.scale, 1);
    SDL_Rect usable{};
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
    // Keys are read as scancodes; without text input SDL's event pump skips the input
    // method's work.
    SDL_StopTextInput();
    if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);

    if (want_gpu) {
        Uint32 rflags = SDL_RENDERER_ACCELERATED;
        if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
        s->renderer = SDL_CreateRenderer(s->win, -1, rflags);
        if (s->renderer && options.path == render_path::automatic &&
            renderer_is_software(s->renderer)) {
            SDL_DestroyRenderer(s->renderer);
            s->renderer = nullptr;
        }
    }
    if (s->renderer) {
        s->path = render_path::accelerated;
    } else {
        const SDL_Surface* surface = SDL_GetWindowSurface(s->win);
        if (!surface) {
            error = std::string("cannot draw in it: ") + SDL_GetError();
            return nullptr;
        }
        prefault(surface);
        s->path = render_path::surface;
    }

    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(s->win, &mode) == 0 && mode.refresh_rate > 0)
        s->refresh_period = std::chrono::nanoseconds(1'000'000'000 / mode.refresh_rate);
    s->wake_type = SDL_RegisterEvents(1);
    return std::unique_ptr<window>(new window(std::move(s)));
}

void window::present(const monitor::image& frame) {
    state& s = *s_;
    if (frame.width == 0 || frame.height == 0 ||
        frame.rgb.size() < std::size_t(frame.width) * frame.height * 3)
        return;
    s.incoming = packed_copy(frame);
    s.incoming_changed.assign(frame.height, monitor::row_change{});
    if (s.have_shown && s.shown.width == frame.width && s.shown.height == frame.height) {
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            const std::uint32_t* now = &s.incoming.pixels[std::size_t(y) * frame.width];
            const std::uint32_t* was = &s.shown.pixels[std::size_t(y) * frame.width];
            for (std::uint32_t x = 0; x < frame.width;) {
                if (now[x] == was[x]) {
                    ++x;
                    continue;
                }
                const std::uint32_t first = x;
                while (x < frame.width && now[x] != was[x]) ++x;
                s.incoming_changed[y].add({std::int32_t(first), std::int32_t(x - 1)});
            }
        }
    }
    present(s.incoming, s.incoming_changed);
}

void window::present(const monitor::packed_image& frame,
                     const std::vector<monitor::row_change>& changed) {
    state& s = *s_;
    if (frame.width == 0 || frame.height == 0 ||
        frame.pixels.size() < std::size_t(frame.width) * frame.height)
        return;
    s.take(frame, changed);
    bool any = false;
    for (const monitor::row_change& c : s.shown_changed) any = any || !c.empty();
    if (!any && !s.redraw) {
        // Nothing new. With vsync the caller still expects one refresh to pass.
        if (s.options.vsync) {
            if (s.path == render_path::accelerated)
                s.draw(true);
            else
                s.wait_refresh();
        }
        return;
    }
    s.draw(true);
}

// Copies what changed into `shown`, and notes it in `shown_changed`.
void window::state::take(const monitor::packed_image& frame,
                         const std::vector<monitor::row_change>& changed) {
    const std::uint32_t w = frame.width, h = frame.height;
    shown_changed.assign(h, monitor::row_change{});
    if (!have_shown || shown.width != w || shown.height != h) {
        shown.width = w;
        shown.height = h;
        shown.pixels.assign(frame.pixels.begin(),
                            frame.pixels.begin() + std::ptrdiff_t(std::size_t(w) * h));
        have_shown = true;
        redraw = true;
        return;
    }
    for (std::uint32_t y = 0; y < h && y < changed.size(); ++y) {
        for (int i = 0; i < changed[y].count; ++i) {
            monitor::column_span c = changed[y].runs[i];
            c.first = std::max(c.first, 0);
            c.last = std::min(c.last, std::int32_t(w) - 1);
            if (c.empty()) continue;
            const std::size_t at = std::size_t(y) * w + std::size_t(c.first);
            std::memcpy(&shown.pixels[at], &frame.pixels[at],
                        std::size_t(c.last - c.first + 1) * 4);
            shown_changed[y].add(c);
        }
    }
}

void window::state::draw(bool only_changes) {
    if (path == render_path::accelerated)
        draw_accelerated(only_changes && !redraw);
    else
        draw_surface(only_changes && !redraw);
    redraw = false;
}

void window::state::wait_refresh() {
    // Surfaces have no vsync: present at the display's rate by the clock instead. With a
    // renderer this only guards against a present that does not block.
    const clock::time_point now = clock::now();
    const clock::duration floor =
        path == render_path::accelerated ? refresh_period / 2 : refresh_period;
    clock::time_point next = last_refresh + floor;
    if (next > now) {
        std::this_thread::sleep_until(next);
    } else {
        next = now;
    }
    last_refresh = next;
}

// Draws into the box at `origin` the box pixels listed in `box_changed`.
void window::state::paint_box(std::uint32_t* origin, int pitch_px, const pixel_layout& l) {
    int previous = -2;
    for (const int y : box_rows) {
        const monitor::row_change& parts = box_changed[std::size_t(y)];
        std::uint32_t* out = origin + std::ptrdiff_t(y) * pitch_px;
        const bool repeat = previous == y - 1 && box_changed[std::size_t(previous)] == parts;
        for (int i = 0; i < parts.count; ++i)
            painter.paint_row(shown, y, parts.runs[i].first, parts.runs[i].last, l, out,
                              repeat ? out - pitch_px : nullptr);
        previous = y;
    }
}

void window::state::forget_box_rows() {
    for (const int y : box_rows) box_changed[std::size_t(y)] = {};
    box_rows.clear();
}

// Box rows with the same columns become one rectangle; neighbouring rectangles merge when
// that sends the server little it would not get anyway.
void window::state::collect_rects(const rect& box) {
    rects.clear();
    for (const int y : box_rows) {
        const monitor::column_span c = box_changed[std::size_t(y)].hull();
        const SDL_Rect r{box.x + c.first, box.y + y, c.last - c.first + 1, 1};
        if (!rects.empty()) {
            SDL_Rect& last = rects.back();
            if (last.y + last.h == r.y) {
                const int x0 = std::min(last.x, r.x), x1 = std::max(last.x + last.w, r.x + r.w);
                const long long merged = (long long)(x1 - x0) * (last.h + 1);
                const long long apart = (long long)last.w * last.h + r.w;
                if (merged <= apart + apart / 4 + 64) {
                    last.x = x0;
                    last.w = x1 - x0;
                    ++last.h;
                    continue;
                }
            }
        }
        rects.push_back(r);
    }
}

void window::state::draw_surface(bool only_changes) {
    SDL_Surface* surface = SDL_GetWindowSurface(win);  // made anew after a resize
    if (!surface) return;
    if (surface != last_surface || surface->w != last_surface_w || surface->h != last_surface_h) {
        only_changes = false;  // resized before its event came through
        last_surface = surface;
        last_surface_w = surface->w;
        last_surface_h = surface->h;
    }
    const rect box = letterbox(surface->w, surface->h, int(shown.height), options.integer_scale);
    if (box.w <= 0 || box.h <= 0) {
        if (!only_changes) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(win);
        }
        return;
    }
    painter.prepare(shown, box.w, box.h, options.smooth);

    // The box pixels that depend on the changed frame pixels.
    if (box_changed.size() != std::size_t(box.h))
        box_changed.assign(std::size_t(box.h), monitor::row_change{});
    if (only_changes) {
        for (std::size_t sy = 0; sy < shown_changed.size(); ++sy) {
            const monitor::row_change& parts = shown_changed[sy];
            if (parts.empty()) continue;
            const monitor::column_span rows = painter.rows().box_pixels(int(sy), int(sy));
            for (int i = 0; i < parts.count; ++i) {
                const monitor::column_span cols =
                    painter.columns().box_pixels(parts.runs[i].first, parts.runs[i].last);
                if (cols.empty()) continue;
                for (int y = rows.first; y <= rows.last; ++y) {
                    monitor::row_change& box_row = box_changed[std::size_t(y)];
                    if (box_row.empty()) box_rows.push_back(y);
                    box_row.add(cols);
                }
            }
        }
        if (box_rows.empty()) {
            if (options.vsync) wait_refresh();
            return;
        }
        // Smoothing can reach a box row from two frame rows, the second time out of order.
        if (!std::is_sorted(box_rows.begin(), box_rows.end()))
            std::sort(box_rows.begin(), box_rows.end());
    } else {
        forget_box_rows();
        const monitor::row_change all = monitor::row_change::all(box.w);
        for (int y = 0; y < box.h; ++y) {
            box_changed[std::size_t(y)] = all;
            box_rows.push_back(y);
        }
    }

    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (!only_changes) {
        // The bars around the box; the box itself is drawn over in full.
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        const SDL_Rect bars[4] = {{0, 0, surface->w, box.y},
                                  {0, box.y + box.h, surface->w, surface->h - box.y - box.h},
                                  {0, box.y, box.x, box.h},
                                  {box.x + box.w, box.y, surface->w - box.x - box.w, box.h}};
        for (const SDL_Rect& r : bars)
            if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
    }
    const SDL_PixelFormat* f = surface->format;
    auto* base =
        static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t(box.y) * surface->pitch;
    collect_rects(box);
    if (f->BytesPerPixel == 4) {
        const pixel_layout l{f->Rshift, f->Gshift, f->Bshift, f->Amask};
        paint_box(reinterpret_cast<std::uint32_t*>(base) + box.x, surface->pitch / 4, l);
    } else {
        // Drawn as 32-bit pixels first, then converted rectangle by rectangle.
        convert.resize(std::size_t(box.w) * std::size_t(box.h));
        paint_box(convert.data(), box.w, pixel_layout{});
        for (const SDL_Rect& r : rects) {
            const int bx = r.x - box.x, by = r.y - box.y;
            SDL_ConvertPixels(
                r.w, r.h, SDL_PIXELFORMAT_RGB888, convert.data() + std::ptrdiff_t(by) * box.w + bx,
                box.w * 4, f->format,
                static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t(r.y) * surface->pitch +
                    std::ptrdiff_t(r.x) * f->BytesPerPixel,
                surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    forget_box_rows();

    if (options.vsync) wait_refresh();
    if (!only_changes)
        SDL_UpdateWindowSurface(win);
    else
        SDL_UpdateWindowSurfaceRects(win, rects.data(), int(rects.size()));
}

void window::state::draw_accelerated(bool only_changes) {
    if (!texture || texture_w != shown.width || texture_h != shown.height) {
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    int(shown.width), int(shown.height));
        if (!texture) return;
        SDL_SetTextureScaleMode(texture,
                                options.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        texture_w = shown.width;
        texture_h = shown.height;
        only_changes = false;
    }
    int first_row = 0, last_row = int(shown.height) - 1;
    if (only_changes) {
        while (first_row <= last_row && shown_changed[std::size_t(first_row)].empty()) ++first_row;
        while (last_row >= first_row && shown_changed[std::size_t(last_row)].empty()) --last_row;
    }
    if (first_row <= last_row) {
        const SDL_Rect rows{0, first_row, int(shown.width), last_row - first_row + 1};
        SDL_UpdateTexture(texture, &rows, &shown.pixels[std::size_t(first_row) * shown.width],
                          int(shown.width) * 4);
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    const rect box = letterbox(out_w, out_h, int(shown.height), options.integer_scale);
    const SDL_Rect dst{box.x, box.y, box.w, box.h};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
    if (options.vsync) wait_refresh();
}

window_events window::poll(int wait_ms) {
    state& s = *s_;
    window_events out;
    SDL_Event e;
    // One pump, then the queue: each SDL_PollEvent would ask the display server again.
    if (wait_ms != 0 && (wait_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait_ms)))
        s.handle(e, out);
    SDL_PumpEvents();
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) s.handle(e, out);
    if (s.redraw && s.have_shown) s.draw(false);
    return out;
}

void window::state::handle(const SDL_Event& e, window_events& out) {
    if (e.type == wake_type) {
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
    if (SDL_PushEvent(&e) != 1) s_->wake_pending = false;
}

void window::set_fullscreen(bool on) {
    SDL_SetWindowFullscreen(s_->win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    s_->redraw = true;
}

bool window::fullscreen() const { return SDL_GetWindowFlags(s_->win) & SDL_WINDOW_FULLSCREEN; }

render_path window::path() const { return s_->path; }

std::string window::renderer_name() const {
    if (!s_->renderer) return "surface";
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s_->renderer, &info);
    return info.name ? info.name : "renderer";
}

}  // namespace host
