/*
 * Resolves the terminal module's entry point by name at run time and calls it, so the executable
 * does not link to it.
 */
#include "host/terminal/terminal_loader.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/error_line.h"
#include "host/module_symbol.h"

namespace host {

namespace {
constexpr const char* module_name = "bbs-intro-terminal.so";
}  // namespace

int run_terminal_module(const options& o, const monitor::font& glyphs, capture& out) {
    std::string why;
    // The type follows the header's declaration, but the cast cannot check that the module was
    // built with the same one.
    const auto run = reinterpret_cast<decltype(&bbs_intro_run_terminal)>(
        module_symbol(module_name, "bbs_intro_run_terminal", why));
    if (run != nullptr) return run(o, glyphs, out);
    print_error_linef("cannot load the terminal module %s (%s); try --headless", module_name,
                      why.c_str());
    return 2;
}

bool plays_in_terminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

}  // namespace host
