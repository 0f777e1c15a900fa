// A video recording as the capture sees it: the video writer (video_writer.h) behind an
// interface, so that the writer and FFmpeg's libraries can live in a module of their own
// (bbs-intro-video.so), loaded only when a run records a video. A run without one never
// loads them. The module takes the file layer (atomic_file.h) from the executable, which
// exports it, so what the executable's file layer does reaches the module's files too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/cli/record_format.h"
#include "monitor/image.h"
#include "platform/emulated/frame.h"

namespace host {

struct video_options {
    // The size of every stored frame (before padding to even).
    std::uint32_t width = 640;
    std::uint32_t height = 400;
    // The shape of one stored pixel, width to height, which players honour: 5:6 shows
    // 640 x 400 at 4:3, as a monitor showed both VGA modes.
    int pixel_aspect_num = 1;
    int pixel_aspect_den = 1;
    // The run is paced to the wall clock (a window): pick encoder speeds that keep up.
    bool live = false;
    video_quality quality = default_video_quality;
    // Frames a second of the file: 0 keeps every frame the monitor showed, each at its own
    // time (70.09 a second); a standard rate takes, at each of its ticks, the frame on the
    // screen then, as a capture card does.
    int rate = 0;
};

// What each call does is video_writer's (video_writer.h).
class video_recorder {
public:
    virtual ~video_recorder() = default;  // abandons a recording that was not finished
    virtual std::string open(const std::string& path, const video_options& options) = 0;
    virtual void add_frame(const monitor::image& frame, emu::picoseconds at) = 0;
    virtual std::string finish(emu::picoseconds end) = 0;
    virtual void abandon() = 0;
    virtual bool recording() const = 0;
    virtual bool has_frame() const = 0;
    virtual const std::string& error() const = 0;
    // How large the file has grown so far: from any thread, at any time.
    virtual std::uint64_t bytes_so_far() const = 0;
};

// Loads the video module beside the executable, or in ../lib/games/bbs-intro/ when installed
// (once; it stays loaded), and makes a video writer through it. Null when the module
// cannot be loaded, with `why` saying so in one line that names the module.
std::unique_ptr<video_recorder> load_video_writer(std::string& why);

}  // namespace host

// The module's one entry: a new video writer, or null when there is no memory for one.
// The caller owns it and deletes it through the interface.
extern "C" host::video_recorder* bbs_intro_new_video_writer();
