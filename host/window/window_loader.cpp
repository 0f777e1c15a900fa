/*
 * Looks up the windowed run's entry point by name at run time and passes the caller's arguments
 * straight through.
 */
#include "host/window/window_loader.h"

#include <cstdio>
#include <string>

#include "host/module_symbol.h"

namespace host {

namespace {
constexpr const char* module_name = "bbs-intro-window.so";
}  // namespace

int run_windowed_module(const options& o, const monitor::font& glyphs, capture& out) {
    std::string why;
    // The unmangled name carries no parameter types, so the module must be built against the same
    // declaration.
    const auto run = reinterpret_cast<decltype(&bbs_intro_run_windowed)>(
        module_symbol(module_name, "bbs_intro_run_windowed", why));
    if (run != nullptr) return run(o, glyphs, out);
    std::fprintf(stderr, "bbs-intro: cannot load the window module %s (%s); try --headless\n",
                 module_name, why.c_str());
    return 2;
}

}  // namespace host
