// The floor of the window on this machine: SDL's window surface over X11 shared memory (the
// path bbs-intro takes without a GPU), paced at 70.09 Hz by sleeping, each frame filling
// `pixels` pixels of the window (as whole rows of its 4:3 box) with one colour and sending
// them to the server as one rectangle, then reading the events. That is what a frame of
// that many changed pixels costs at the least: the drawing, the server's copy, the
// wake-ups and the round trips.
//   floor_window WxH PIXELS SECONDS LOG
// LOG gets a line "wall_ns virtual_ps" per presentation, the first one the whole window,
// as bbs-intro's BBS_PRESENT_LOG has them.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
long long wall_ns() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (long long)now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}
}  // namespace

int main(int argc, char** argv) {
    int w = 0, h = 0;
    if (argc != 5 || std::sscanf(argv[1], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
        std::fprintf(stderr, "usage: floor_window WxH PIXELS SECONDS LOG\n");
        return 2;
    }
    const long long pixels = std::atoll(argv[2]);
    const double seconds = std::atof(argv[3]);
    std::FILE* log = std::fopen(argv[4], "w");
    if (!log) return 2;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // As bbs-intro opens its window: no compose table for an input method that is not used.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Surface* s = win ? SDL_GetWindowSurface(win) : nullptr;
    if (!s) {
        std::fprintf(stderr, "floor_window: %s\n", SDL_GetError());
        return 1;
    }
    const int box_h = std::min(s->h, s->w * 3 / 4), box_w = std::min(s->w, (4 * box_h + 1) / 3);
    const int box_x = (s->w - box_w) / 2, box_y = (s->h - box_h) / 2;
    const int rows = int(std::clamp<long long>((pixels + box_w - 1) / box_w, 0, box_h));

    SDL_FillRect(s, nullptr, 0);
    SDL_UpdateWindowSurface(win);
    std::fprintf(log, "%lld 0\n", wall_ns());
    const auto period = std::chrono::nanoseconds(14'268'091);  // 1 / 70.0863 Hz
    const auto start = std::chrono::steady_clock::now();
    const long long frames = (long long)(seconds * 70.0863);
    for (long long k = 1; k <= frames; ++k) {
        std::this_thread::sleep_until(start + k * period);
        if (rows > 0) {
            const int first = box_h > rows ? int(k * 7 % (box_h - rows)) : 0;
            const SDL_Rect r{box_x, box_y + first, box_w, rows};
            SDL_FillRect(s, &r, Uint32(k * 0x010203));
            SDL_UpdateWindowSurfaceRects(win, &r, 1);
        }
        std::fprintf(log, "%lld %lld\n", wall_ns(), k * 14'268'091'000LL);
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) k = frames;
    }
    std::fclose(log);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
