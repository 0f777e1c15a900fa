// Finds a symbol in one of the program's modules (bbs-intro-window.so, bbs-intro-video.so):
// beside the executable in a build, or in ../lib/games/bbs-intro/ when installed. A module that
// loads stays loaded until the process ends, so that its code can be called at any time.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace host {

// The address of `symbol` in `module_name`, or null with the reason in `why`.
inline void* module_symbol(const char* module_name, const char* symbol, std::string& why) {
    std::error_code ec;
    const std::filesystem::path exe_dir =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    for (const std::filesystem::path& candidate :
         {exe_dir / module_name, exe_dir / ".." / "lib" / "games" / "bbs-intro" / module_name}) {
        if (!std::filesystem::exists(candidate, ec)) continue;
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            why = dlerror();
            return nullptr;
        }
        void* found = dlsym(module, symbol);
        if (found == nullptr) why = dlerror();
        return found;
    }
    why = "not found beside the executable or in ../lib/games/bbs-intro";
    return nullptr;
}

}  // namespace host
