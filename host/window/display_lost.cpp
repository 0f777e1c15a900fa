// Xlib calls its I/O error handler when the connection to the server breaks, and exits
// the process if the handler returns; the default one prints a line of its own and calls
// exit(), which runs static destructors while the program's thread may still be inside a
// frame. Its default protocol error handler (a request the server refused, as when another
// client destroys our window) does the same. Either way the display cannot be trusted
// any more: the run's handler ends the process itself, in order.
//
// Both are set before SDL opens the display, so that a server that dies while the window
// opens gets our line too. SDL's own short-lived handlers (while it probes for shared
// memory, say) give ours back when they are done.
#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/error_line.h"
#include "host/window/window.h"

namespace host {

namespace {

void (*lost_handler)(void*, const char*) = nullptr;
void* lost_context = nullptr;

[[noreturn]] void lost(const char* reason) {
    if (lost_handler) lost_handler(lost_context, reason);
    print_error_linef("lost the display while opening the window (%s)", reason);
    std::fflush(stderr);
    ::_exit(1);
}

extern "C" int on_io_error(Display*) { lost("the connection to the X server broke"); }

extern "C" int on_protocol_error(Display* d, XErrorEvent* e) {
    char text[160] = "";
    XGetErrorText(d, e->error_code, text, sizeof text);
    const std::string reason = std::string("the X server refused a request: ") + text;
    lost(reason.c_str());
}

}  // namespace

void window::catch_display_errors() {
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_protocol_error);
}

void window::on_display_lost(void (*lost)(void* context, const char* reason), void* context) {
    lost_handler = lost;
    lost_context = context;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) catch_display_errors();
}

}  // namespace host
