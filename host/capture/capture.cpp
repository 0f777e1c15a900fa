#include "host/capture/capture.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host/capture/gif_writer.h"
#include "host/capture/png_writer.h"
#include "monitor/raster.h"
#include "platform/emulated/timing.h"

namespace host {

capture::capture(const options& o, const monitor::font* glyphs)
    : frames_dir_(o.frames_dir),
      glyphs_(glyphs),
      shape_(o.shape),
      record_size_(recording_size(o.record_shape)) {
    for (const auto& s : o.screenshots) screenshots_.push_back({s.when, s.path});
    if (!frames_dir_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(frames_dir_, ec);
        if (ec) error_ = "cannot make " + frames_dir_ + ": " + ec.message();
    }
    if (!o.record_path.empty()) {
        gif_ = std::make_unique<gif_writer>();
        error_ = gif_->open(o.record_path, gif_options{record_size_.w, record_size_.h});
        if (!error_.empty()) gif_.reset();
    }
}

capture::~capture() = default;

bool capture::wanted() const { return !screenshots_.empty() || !frames_dir_.empty() || gif_; }

bool capture::open_ended() const { return !frames_dir_.empty() || gif_; }

bool capture::complete() const { return screenshots_.empty() && !open_ended(); }

emu::picoseconds capture::last_requested_time() const {
    emu::picoseconds t = 0;
    for (const auto& s : screenshots_)
        if (s.when.kind == time_spec::time) t = std::max(t, emu::picoseconds(s.when.value));
    return t;
}

const monitor::image& capture::pixels(const emu::frame& f) {
    if (picture_of_ != f.number) {
        monitor::rasterize(f, *glyphs_, picture_);
        picture_of_ = f.number;
        still_of_ = ~std::uint64_t(0);  // still_ may point into picture_
    }
    return picture_;
}

const monitor::image& capture::still(const emu::frame& f) {
    const monitor::image& native = pixels(f);
    if (still_of_ != f.number) {
        still_ = &stills_.shape(native, still_size(shape_, native.width, native.height),
                                monitor::scale_filter::sharp);
        still_of_ = f.number;
    }
    return *still_;
}

const monitor::image& capture::recorded(const emu::frame& f, monitor::scale_filter filter) {
    return recording_.shape(pixels(f), record_size_, filter);
}

void capture::write_screenshot(const emu::frame& f, const std::string& path) {
    const write_result r = write_png(still(f), path);
    if (!r && error_.empty()) error_ = r.error;
}

// A frame counts as complete when the vertical retrace after it begins.
void capture::on_frame(const emu::frame& f) {
    for (auto it = screenshots_.begin(); it != screenshots_.end();) {
        const bool by_time = it->when.kind == time_spec::time;
        if (by_time && it->when.value < f.retrace_ps) {
            write_screenshot(have_last_ ? last_ : f, it->path);
            it = screenshots_.erase(it);
        } else if (!by_time && std::uint64_t(it->when.value) == f.number) {
            write_screenshot(f, it->path);
            it = screenshots_.erase(it);
        } else {
            ++it;
        }
    }
    if (!frames_dir_.empty()) write_screenshot(f, frame_file(frames_dir_, f.number));
    // Nearest: a GIF's palette then holds the frame's own colours and no blends of them.
    if (gif_) gif_->add_frame(recorded(f, monitor::scale_filter::nearest), f.retrace_ps);
    last_retrace_ps_ = f.retrace_ps;
    if (!screenshots_.empty()) {
        last_ = f;
        have_last_ = true;
    }
}

std::string capture::finish(emu::picoseconds end) {
    for (const auto& s : screenshots_)
        if (have_last_) write_screenshot(last_, s.path);
    screenshots_.clear();
    if (gif_) {
        // The last frame stays up for at least one refresh.
        const emu::picoseconds one_frame = emu::timing::mode_13h.frame_period();
        const std::string e = gif_->finish(std::max(end, last_retrace_ps_ + one_frame));
        if (!e.empty() && error_.empty()) error_ = e;
        gif_.reset();
    }
    return error_;
}

void capture::abandon() {
    if (gif_) gif_->abandon();
    gif_.reset();
}

}  // namespace host
