// Opening the window: the video driver, the size, and the way to the screen.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/window/window_state.h"

namespace host {
namespace {

constexpr int base_w = 640, base_h = 480;  // the 4:3 picture of one VGA frame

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

// Starts SDL's video on the display the environment points to.
bool start_video(std::string& error) {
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
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // SIGINT, SIGTERM and SIGHUP are the run's (host/run/run_end.h), not a quit from the
    // window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    window::catch_display_errors();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace

window::window(std::unique_ptr<state> s) : s_(std::move(s)) {}
window::~window() = default;

std::unique_ptr<window> window::open(const window_options& options, std::string& error) {
    const bool want_gpu = options.path == render_path::accelerated ||
                          (options.path == render_path::automatic && machine_has_gpu());
    if (!start_video(error)) return nullptr;
    auto s = std::make_unique<state>();  // from here on, it closes video again on failure
    s->options = options;

    // A first guess, without the frame that the window manager will put around it.
    const window_size size = s->first_size();
    s->win = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              size.w, size.h, SDL_WINDOW_RESIZABLE);
    if (!s->win) {
        error = SDL_GetError();
        return nullptr;
    }
    s->fit_to_desktop();
    SDL_SetWindowMinimumSize(s->win, base_w / 4, base_h / 4);
    // Keys are read as scancodes; without text input SDL's event pump skips the input
    // method's work.
    SDL_StopTextInput();
    if (options.fullscreen) s->set_fullscreen(true);
    if (!s->choose_path(want_gpu, error)) return nullptr;
    s->find_x11_display();

    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(s->win, &mode) == 0 && mode.refresh_rate > 0)
        s->refresh_period = std::chrono::nanoseconds(1'000'000'000 / mode.refresh_rate);
    return std::unique_ptr<window>(new window(std::move(s)));
}

// A renderer when there is a GPU for it (or one is asked for), else the window surface.
bool window::state::choose_path(bool want_gpu, std::string& error) {
    if (want_gpu) {
        Uint32 rflags = SDL_RENDERER_ACCELERATED;
        if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
        renderer = SDL_CreateRenderer(win, -1, rflags);
        if (renderer && options.path == render_path::automatic && renderer_is_software(renderer)) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    if (renderer) {
        path = render_path::accelerated;
        return true;
    }
    const SDL_Surface* surface = SDL_GetWindowSurface(win);
    if (!surface) {
        error = std::string("cannot draw in it: ") + SDL_GetError();
        return false;
    }
    prefault(surface);
    path = render_path::surface;
    return true;
}

}  // namespace host
