// What a run writes of the monitor's picture: screenshots at given times or frames, every
// frame as a numbered PNG, and an animated GIF. It watches the machine's frames and turns
// only the ones it needs into pixels, each at the shape asked for (shape.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/capture/shape.h"
#include "host/cli/options.h"
#include "monitor/font.h"
#include "monitor/image.h"
#include "platform/emulated/frame.h"

namespace host {

class gif_writer;

class capture {
public:
    capture(const options& o, const monitor::font* glyphs);
    ~capture();

    // True when the run needs frames at all.
    bool wanted() const;
    // Frames or a recording: outputs with no end of their own, made for as long as the run.
    bool open_ended() const;
    // Nothing left to write: every screenshot written, nothing open-ended.
    bool complete() const;
    // The latest time a screenshot asks for (0 when none is given as a time).
    emu::picoseconds last_requested_time() const;

    void on_frame(const emu::frame& f);
    // Writes what is still owed (screenshots later than the last frame get the last
    // frame) and completes the recording at virtual time `end`. Returns the first error,
    // or "".
    std::string finish(emu::picoseconds end);
    // A run that never started: the recording is dropped, no half-written file stays.
    void abandon();

    const std::string& error() const { return error_; }

private:
    void write_screenshot(const emu::frame& f, const std::string& path);
    const monitor::image& pixels(const emu::frame& f);
    const monitor::image& still(const emu::frame& f);  // at the stills' shape
    // At the recording's shape: nearest for a palette (GIF), sharp for true colour (video).
    const monitor::image& recorded(const emu::frame& f, monitor::scale_filter filter);

    struct pending {
        time_spec when;
        std::string path;
    };
    std::vector<pending> screenshots_;
    std::string frames_dir_;
    std::unique_ptr<gif_writer> gif_;
    const monitor::font* glyphs_;
    emu::frame last_;
    bool have_last_ = false;
    monitor::image picture_;
    std::uint64_t picture_of_ = ~std::uint64_t(0);  // the frame `picture_` shows
    picture_shape shape_;                           // of stills
    picture_size record_size_;                      // of every recorded frame
    shaper stills_, recording_;
    const monitor::image* still_ = nullptr;  // still(f) of the frame `still_of_`
    std::uint64_t still_of_ = ~std::uint64_t(0);
    emu::picoseconds last_retrace_ps_ = 0;
    std::string error_;
};

}  // namespace host
