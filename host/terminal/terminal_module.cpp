// The terminal as a module of its own: libchafa and GLib are loaded only when the intro
// plays in a terminal. The machine, the intro, the raster and the run it takes from the
// executable, which exports them.
#include "host/terminal/terminal_loader.h"
#include "host/terminal/terminal_run.h"

extern "C" int bbs_intro_run_terminal(const host::options& o, const monitor::font& glyphs,
                                      host::capture& out) {
    return host::run_terminal(o, glyphs, out);
}
