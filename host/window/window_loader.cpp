/*
 * Resolves the window module's entry point by name at run time and hands the run over to it,
 * returning its result as the exit status or 2.
 */
#include "host/window/window_loader.h"

#include <cstdio>
#include <string>

#include "host/error_line.h"
#include "host/module_symbol.h"

namespace host {

namespace {
constexpr const char* module_name = "bbs-intro-window.so";
}  // namespace

int run_windowed_module(const options& o, const monitor::font& glyphs, capture& out) {
    std::string why;
    // decltype only reads the declared signature, so the executable never links against the
    // function.
    const auto run = reinterpret_cast<decltype(&bbs_intro_run_windowed)>(
        module_symbol(module_name, "bbs_intro_run_windowed", why));
    if (run != nullptr) return run(o, glyphs, out);
    print_error_linef("cannot load the window module %s (%s); try --headless", module_name,
                      why.c_str());
    return 2;
}

}  // namespace host
