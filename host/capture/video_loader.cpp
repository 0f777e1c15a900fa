#include <mutex>
#include <string>

#include "host/capture/video_recorder.h"
#include "host/module_symbol.h"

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
        found = reinterpret_cast<factory>(
            module_symbol(module_name, "bbs_intro_new_video_writer", failure));
    });
    if (found == nullptr) {
        why = std::string("cannot load the video module ") + module_name + " (" + failure + ")";
        // Installed from the Debian packages, the module is a package of its own.
        if (failure.starts_with("not found")) why += "; the bbs-intro-video package has it";
    }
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
