// Xlib calls its I/O error handler when the connection to the server breaks, and exits
// the process if the handler returns; the default one prints a line of its own and calls
// exit(), which runs static destructors while the program's thread may still be inside a
// frame. The run's handler ends the process itself, in order.
#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>

#include "host/window/window.h"

namespace host {

namespace {

void (*lost_handler)(void*) = nullptr;
void* lost_context = nullptr;

extern "C" int on_io_error(Display*) {
    if (lost_handler) lost_handler(lost_context);
    ::_exit(1);
}

}  // namespace

void window::on_display_lost(void (*lost)(void* context), void* context) {
    lost_handler = lost;
    lost_context = context;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(on_io_error);
}

}  // namespace host
