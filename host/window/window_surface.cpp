// The surface path: the box pixels that the changed frame pixels reach are drawn again on
// the CPU, straight into the window surface, and only their rectangles are sent.
#include <algorithm>
#include <cstring>

#include "host/window/window_state.h"

namespace host {

// Draws into the box at `origin` the box pixels listed in `box_changed`.
void window::state::paint_box(std::uint32_t* origin, int pitch_px, const monitor::pixel_layout& l) {
    int previous = -2;
    for (const int y : box_rows) {
        const monitor::row_change& parts = box_changed[std::size_t(y)];
        std::uint32_t* out = origin + std::ptrdiff_t(y) * pitch_px;
        const bool repeat = previous == y - 1 && box_changed[std::size_t(previous)] == parts;
        for (int i = 0; i < parts.count; ++i)
            painter.paint_row(*shown, y, parts.runs[i].first, parts.runs[i].last, l, out,
                              repeat ? out - pitch_px : nullptr);
        previous = y;
    }
}

void window::state::forget_box_rows() {
    for (const int y : box_rows) box_changed[std::size_t(y)] = {};
    box_rows.clear();
}

// Each run of changed columns of a box row goes as a rectangle of its own, made taller while
// the rows below have a run that overlaps it, as long as that sends the server little it
// would not get anyway: two stars, rows apart or far apart on a row, stay apart.
void window::state::collect_rects(const rect& box) {
    rects.clear();
    std::vector<SDL_Rect>& open = open_rects;  // ending on the row above, left to right
    std::vector<SDL_Rect>& next = next_rects;
    open.clear();
    int last_y = -2;
    for (const int y : box_rows) {
        if (y != last_y + 1) {
            rects.insert(rects.end(), open.begin(), open.end());
            open.clear();
        }
        next.clear();
        const monitor::row_change& parts = box_changed[std::size_t(y)];
        std::size_t o = 0;
        for (int i = 0; i < parts.count; ++i) {
            const monitor::column_span& c = parts.runs[i];
            const SDL_Rect r{box.x + c.first, box.y + y, c.last - c.first + 1, 1};
            for (; o < open.size() && open[o].x + open[o].w <= r.x; ++o) rects.push_back(open[o]);
            if (o < open.size() && open[o].x < r.x + r.w) {
                const SDL_Rect& above = open[o];
                const int x0 = std::min(above.x, r.x), x1 = std::max(above.x + above.w, r.x + r.w);
                const long long merged = (long long)(x1 - x0) * (above.h + 1);
                const long long apart = (long long)above.w * above.h + r.w;
                if (merged <= apart + apart / 4 + 64) {
                    next.push_back({x0, above.y, x1 - x0, above.h + 1});
                    ++o;
                    continue;
                }
            }
            next.push_back(r);
        }
        rects.insert(rects.end(), open.begin() + std::ptrdiff_t(o), open.end());
        open.swap(next);
        last_y = y;
    }
    rects.insert(rects.end(), open.begin(), open.end());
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
    const rect box = letterbox(surface->w, surface->h, int(shown->width), int(shown->height),
                               options.integer_scale);
    if (box.w <= 0 || box.h <= 0) {
        if (!only_changes) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            about_to_send();
            SDL_UpdateWindowSurface(win);
            pixels_sent = std::size_t(surface->w) * std::size_t(surface->h);
        }
        return;
    }
    painter.prepare(int(shown->width), int(shown->height), box.w, box.h, options.filter);
    if (box_changed.size() != std::size_t(box.h))
        box_changed.assign(std::size_t(box.h), monitor::row_change{});
    if (!only_changes) {
        mark_whole_box(box);
    } else if (!note_changed_box_pixels()) {
        if (options.vsync) wait_refresh();
        return;
    }

    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (!only_changes) fill_bars(surface, box);  // the box itself is drawn over in full
    collect_rects(box);
    paint_into(surface, box);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    forget_box_rows();

    about_to_send();
    if (options.vsync) wait_refresh();
    if (!only_changes) {
        SDL_UpdateWindowSurface(win);
        pixels_sent = std::size_t(surface->w) * std::size_t(surface->h);
    } else {
        SDL_UpdateWindowSurfaceRects(win, rects.data(), int(rects.size()));
        for (const SDL_Rect& r : rects) pixels_sent += std::size_t(r.w) * std::size_t(r.h);
    }
}

// The box pixels that depend on the changed frame pixels.
bool window::state::note_changed_box_pixels() {
    if (!shown_changed) return false;
    for (std::size_t sy = 0; sy < shown_changed->size() && sy < shown->height; ++sy) {
        const monitor::row_change& parts = (*shown_changed)[sy];
        if (parts.empty()) continue;
        const monitor::column_span rows = painter.rows().output_span(int(sy), int(sy));
        for (int i = 0; i < parts.count; ++i) {
            const monitor::column_span cols =
                painter.columns().output_span(parts.runs[i].first, parts.runs[i].last);
            if (cols.empty()) continue;
            for (int y = rows.first; y <= rows.last; ++y) {
                monitor::row_change& box_row = box_changed[std::size_t(y)];
                if (box_row.empty()) box_rows.push_back(y);
                box_row.add(cols);
            }
        }
    }
    if (box_rows.empty()) return false;
    // Smoothing can reach a box row from two frame rows, the second time out of order.
    if (!std::is_sorted(box_rows.begin(), box_rows.end()))
        std::sort(box_rows.begin(), box_rows.end());
    return true;
}

void window::state::mark_whole_box(const rect& box) {
    forget_box_rows();
    const monitor::row_change all = monitor::row_change::all(box.w);
    for (int y = 0; y < box.h; ++y) {
        box_changed[std::size_t(y)] = all;
        box_rows.push_back(y);
    }
}

void window::state::fill_bars(SDL_Surface* surface, const rect& box) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect bars[4] = {{0, 0, surface->w, box.y},
                              {0, box.y + box.h, surface->w, surface->h - box.y - box.h},
                              {0, box.y, box.x, box.h},
                              {box.x + box.w, box.y, surface->w - box.x - box.w, box.h}};
    for (const SDL_Rect& r : bars)
        if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
}

// The noted box pixels, into the surface in its own pixel format.
void window::state::paint_into(SDL_Surface* surface, const rect& box) {
    const SDL_PixelFormat* f = surface->format;
    auto* base =
        static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t(box.y) * surface->pitch;
    if (f->BytesPerPixel == 4) {
        const monitor::pixel_layout l{f->Rshift, f->Gshift, f->Bshift, f->Amask};
        paint_box(reinterpret_cast<std::uint32_t*>(base) + box.x, surface->pitch / 4, l);
        return;
    }
    // Drawn as 32-bit pixels first, then converted rectangle by rectangle.
    convert.resize(std::size_t(box.w) * std::size_t(box.h));
    paint_box(convert.data(), box.w, monitor::pixel_layout{});
    for (const SDL_Rect& r : rects) {
        const int bx = r.x - box.x, by = r.y - box.y;
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888,
                          convert.data() + std::ptrdiff_t(by) * box.w + bx, box.w * 4, f->format,
                          static_cast<std::uint8_t*>(surface->pixels) +
                              std::ptrdiff_t(r.y) * surface->pitch +
                              std::ptrdiff_t(r.x) * f->BytesPerPixel,
                          surface->pitch);
    }
}

}  // namespace host
