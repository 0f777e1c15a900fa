#include "host/window/window_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace host {

namespace {
constexpr const char* module_name = "bbs-intro-window.so";
}  // namespace

int run_windowed_module(const options& o, const monitor::font& glyphs, capture& out) {
    std::error_code ec;
    const std::filesystem::path exe_dir =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    std::string why = "not found beside the executable or in ../lib/bbs-intro";
    for (const std::filesystem::path& candidate :
         {exe_dir / module_name, exe_dir / ".." / "lib" / "bbs-intro" / module_name}) {
        if (!std::filesystem::exists(candidate, ec)) continue;
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            why = dlerror();
            break;
        }
        const auto run = reinterpret_cast<decltype(&bbs_intro_run_windowed)>(
            dlsym(module, "bbs_intro_run_windowed"));
        if (run == nullptr) {
            why = dlerror();
            break;
        }
        return run(o, glyphs, out);  // the module stays loaded until the process ends
    }
    std::fprintf(stderr, "bbs-intro: cannot load the window module %s (%s); try --headless\n",
                 module_name, why.c_str());
    return 2;
}

}  // namespace host
