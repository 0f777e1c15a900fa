// Presenting: the caller's frame is drawn by the window's path, straight from where the
// caller keeps it (the surface's drawing is in window_surface.cpp).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "host/window/window_state.h"

namespace host {

rect letterbox(int window_w, int window_h, int frame_w, int frame_h, bool integer_scale) {
    if (window_w <= 0 || window_h <= 0) return {};
    if (integer_scale && frame_w > 0 && frame_h > 0) {
        if (const whole_factors f = integer_factors(window_w, window_h, frame_w, frame_h); f.x) {
            const int w = f.x * frame_w, h = f.y * frame_h;
            return {(window_w - w) / 2, (window_h - h) / 2, w, h};
        }
    }
    const int h = std::min(window_h, window_w * 3 / 4);
    const int w = std::min(window_w, (4 * h + 1) / 3);
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

whole_factors integer_factors(int box_w, int box_h, int frame_w, int frame_h) {
    if (frame_w <= 0 || frame_h <= 0) return {};
    // How far a pair's shape is from 4:3, as the log of the ratio of the two shapes.
    const auto off = [&](int x, int y) {
        return std::abs(std::log(3.0 * x * frame_w / (4.0 * y * frame_h)));
    };
    double nearest = 1e9;
    for (int y = 1; y * frame_h <= box_h; ++y)
        for (int x = 1; x * frame_w <= box_w; ++x) nearest = std::min(nearest, off(x, y));
    // Among the pairs as near as that (within 5 % of the shape), the largest.
    const double as_near = nearest + std::log(1.05);
    whole_factors best;
    for (int y = 1; y * frame_h <= box_h; ++y)
        for (int x = 1; x * frame_w <= box_w; ++x)
            if (off(x, y) <= as_near && (best.x == 0 || x * y > best.x * best.y)) best = {x, y};
    return best;
}

void window::present(const monitor::packed_image& picture,
                     const std::vector<monitor::row_change>& changed,
                     const std::function<void()>& before_sending) {
    state& s = *s_;
    s.pixels_sent = 0;
    s.before_sending = &before_sending;
    draw_frame(picture, changed);
    s.about_to_send();  // when nothing was sent
}

void window::draw_frame(const monitor::packed_image& frame,
                        const std::vector<monitor::row_change>& changed) {
    state& s = *s_;
    if (frame.width == 0 || frame.height == 0 ||
        frame.pixels.size() < std::size_t(frame.width) * frame.height)
        return;
    if (!s.shown || s.shown_w != frame.width || s.shown_h != frame.height) s.redraw = true;
    s.shown = &frame;
    s.shown_w = frame.width;
    s.shown_h = frame.height;
    s.shown_changed = &changed;
    bool any = false;
    for (std::size_t y = 0; y < frame.height && !any; ++y) any = s.row_changed(y);
    if (!any && !s.redraw) {
        // Nothing new. With vsync the caller still expects one refresh to pass.
        if (s.options.vsync) {
            if (s.path == render_path::accelerated)
                s.draw(true);
            else
                s.wait_refresh();
        }
    } else {
        s.draw(true);
    }
    s.shown_changed = nullptr;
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
    const window_clock::time_point now = window_clock::now();
    const window_clock::duration floor =
        path == render_path::accelerated ? refresh_period / 2 : refresh_period;
    window_clock::time_point next = last_refresh + floor;
    if (next > now) {
        std::this_thread::sleep_until(next);
    } else {
        next = now;
    }
    last_refresh = next;
}

// Draws into the box at `origin` the box pixels listed in `box_changed`.
void window::state::draw_accelerated(bool only_changes) {
    const monitor::packed_image& shown = *this->shown;
    if (!texture || texture_w != shown.width || texture_h != shown.height) {
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    int(shown.width), int(shown.height));
        if (!texture) return;
        SDL_SetTextureScaleMode(texture, options.filter == monitor::scale_filter::smooth
                                             ? SDL_ScaleModeLinear
                                             : SDL_ScaleModeNearest);
        texture_w = shown.width;
        texture_h = shown.height;
        only_changes = false;
    }
    int first_row = 0, last_row = int(shown.height) - 1;
    if (only_changes) {
        while (first_row <= last_row && !row_changed(std::size_t(first_row))) ++first_row;
        while (last_row >= first_row && !row_changed(std::size_t(last_row))) --last_row;
    }
    if (first_row <= last_row) {
        const SDL_Rect rows{0, first_row, int(shown.width), last_row - first_row + 1};
        SDL_UpdateTexture(texture, &rows, &shown.pixels[std::size_t(first_row) * shown.width],
                          int(shown.width) * 4);
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    const rect box =
        letterbox(out_w, out_h, int(shown.width), int(shown.height), options.integer_scale);
    const SDL_Rect dst{box.x, box.y, box.w, box.h};
    SDL_Texture* from = texture;
    if (options.filter == monitor::scale_filter::sharp) from = sharp_stage(box);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, from, nullptr, &dst);
    about_to_send();
    SDL_RenderPresent(renderer);
    pixels_sent = std::size_t(out_w) * std::size_t(out_h);
    if (options.vsync) wait_refresh();
}

// Sharp on the GPU: the frame blown up by whole multiples (nearest) to at least the box's
// size, in a texture of its own, which is then drawn linearly down into the box: only the
// box pixels on an edge between two frame pixels blend, as on the surface path. A box of
// whole multiples needs no stage; without render targets the picture stays nearest.
SDL_Texture* window::state::sharp_stage(const rect& box) {
    const int fw = int(shown->width), fh = int(shown->height);
    const int kx = std::max(1, (box.w + fw - 1) / fw), ky = std::max(1, (box.h + fh - 1) / fh);
    if (kx * fw == box.w && ky * fh == box.h) return texture;
    if (!SDL_RenderTargetSupported(renderer)) return texture;
    const int w = kx * fw, h = ky * fh;
    if (!stage || stage_w != w || stage_h != h) {
        if (stage) SDL_DestroyTexture(stage);
        stage = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!stage) return texture;
        SDL_SetTextureScaleMode(stage, SDL_ScaleModeLinear);
        stage_w = w;
        stage_h = h;
    }
    SDL_SetRenderTarget(renderer, stage);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    return stage;
}

const std::string& window::note() const { return s_->note; }

std::size_t window::pixels_sent() const { return s_->pixels_sent; }

}  // namespace host
