#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "host/capture/video_recorder.h"

namespace host {

namespace {

constexpr const char* module_name = "bbs-intro-video.so";

using factory = decltype(&bbs_intro_new_video_writer);

// The module's factory, or null with `why`. Looked for once: the module stays loaded
// until the process ends.
factory find_factory(std::string& why) {
    static std::once_flag once;
    static factory found = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        std::error_code ec;
        const std::filesystem::path exe_dir =
            std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
        failure = "not found beside the executable or in ../lib/bbs-intro";
        for (const std::filesystem::path& candidate :
             {exe_dir / module_name, exe_dir / ".." / "lib" / "bbs-intro" / module_name}) {
            if (!std::filesystem::exists(candidate, ec)) continue;
            void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                failure = dlerror();
                return;
            }
            found = reinterpret_cast<factory>(dlsym(module, "bbs_intro_new_video_writer"));
            if (found == nullptr) failure = dlerror();
            return;
        }
    });
    if (found == nullptr)
        why = std::string("cannot load the video module ") + module_name + " (" + failure + ")";
    return found;
}

}  // namespace

std::unique_ptr<video_recorder> load_video_writer(std::string& why) {
    const factory make = find_factory(why);
    if (make == nullptr) return nullptr;
    std::unique_ptr<video_recorder> writer(make());
    if (!writer) why = "no memory for a video recording";
    return writer;
}

}  // namespace host
