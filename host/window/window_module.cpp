// The window as a module of its own. SDL2 and the fifty-odd libraries it brings are loaded
// only when a window is wanted, so a headless run starts in a couple of milliseconds.
// Everything else the window run calls (the machine, the intro, the raster, the capture)
// stays in the executable, which exports it to this module.
#include "host/run/windowed.h"
#include "host/window/window_loader.h"

extern "C" int bbs_intro_run_windowed(const host::options& o, const monitor::font& glyphs,
                                      host::capture& out) {
    return host::run_windowed(o, glyphs, out);
}
