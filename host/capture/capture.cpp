#include "host/capture/capture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "host/capture/ansi_art.h"
#include "host/capture/atomic_file.h"
#include "host/capture/gif_writer.h"
#include "host/capture/png_writer.h"
#include "host/capture/video_recorder.h"
#include "host/capture/write_queue.h"
#include "host/cli/record_format.h"
#include "monitor/raster.h"
#include "platform/emulated/timing.h"

namespace host {

// What one frame owes: the screenshots it is, its frame file, its place in the recording.
struct capture::job {
    std::shared_ptr<const emu::frame> frame;
    std::vector<pending> screenshots;
    bool frame_file = false;
    bool record = false;
};

namespace {

bool is_ansi_art(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
    return end == ".ans";
}

}  // namespace

std::string capture::described(const pending& shot) {
    return "--screenshot " + to_string(shot.when) + "=" + shot.path;
}

capture::capture(const options& o, const monitor::font* glyphs)
    : frames_dir_(o.frames_dir),
      glyphs_(glyphs),
      shape_(o.shape),
      shape_size_(o.shape_size),
      record_size_(
          recording_size(o.record_shape, o.record_size, record_format_for(o.record_path))) {
    for (const auto& s : o.screenshots) screenshots_.push_back({s.when, s.path});
    // The writer's thread first: a system that cannot make one stops the run before
    // anything is made.
    const record_format kind = record_format_for(o.record_path);
    if (!screenshots_.empty() || !frames_dir_.empty() || kind != record_format::none) {
        try {
            queue_ = std::make_unique<write_queue>(queue_limit);
        } catch (const std::system_error& e) {
            setup_error_ =
                std::string("cannot start the writer's thread: ") + std::strerror(e.code().value());
            return;
        }
    }
    if (!frames_dir_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(frames_dir_, ec);
        if (ec) setup_error_ = "cannot make " + frames_dir_ + ": " + ec.message();
    }
    // F12's folder is made as the frames' is, when there is a window to press F12 in.
    if (!o.screenshot_dir.empty() && !o.headless && setup_error_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.screenshot_dir, ec);
        if (ec) setup_error_ = "cannot make " + o.screenshot_dir + ": " + ec.message();
    }
    if (kind == record_format::gif && setup_error_.empty()) {
        record_path_ = o.record_path;
        gif_ = std::make_unique<gif_writer>();
        setup_error_ = gif_->open(o.record_path, gif_options{record_size_.w, record_size_.h});
        if (!setup_error_.empty()) gif_.reset();
    } else if (kind != record_format::none && setup_error_.empty()) {
        record_path_ = o.record_path;
        // Players show the frames at 4:3, as the monitor did, whatever their size. The
        // lossless kind keeps exactly the colours shown: nearest, no blends at pixel edges.
        const std::uint32_t g = std::gcd(4 * record_size_.h, 3 * record_size_.w);
        const video_options v{record_size_.w,
                              record_size_.h,
                              int(4 * record_size_.h / g),
                              int(3 * record_size_.w / g),
                              /*live=*/!o.headless,
                              o.quality,
                              o.record_rate};
        // At a size of the user's, sharp as every video, so that it is the lossless
        // reference of the MP4 or WebM of that size.
        if (kind == record_format::mkv && o.record_shape != picture_shape::sized)
            video_filter_ = monitor::scale_filter::nearest;
        video_ = load_video_writer(setup_error_);
        if (video_) setup_error_ = video_->open(o.record_path, v);
        if (!setup_error_.empty()) video_.reset();
    }
    // Each screenshot's file is made and dropped now, as the recording's is kept: one
    // that could not be written is found before the run, not at its moment.
    for (const pending& shot : screenshots_) {
        if (!setup_error_.empty()) break;
        atomic_file probe;
        setup_error_ = probe.open(shot.path).error;
    }
    if (!wanted()) queue_.reset();
}

// Queued jobs hold `this`, so they must be drained before the members go.
capture::~capture() { abandon(); }

bool capture::wanted() const {
    return !screenshots_.empty() || !frames_dir_.empty() || gif_ || video_;
}

// Frame files and recordings take every frame until the end, whereas the list of screenshots runs
// out.
bool capture::open_ended() const { return !frames_dir_.empty() || gif_ || video_; }

// True once the last screenshot has been posted, which may be before its file is written.
bool capture::complete() const {
    std::lock_guard<std::mutex> hold(entry_);
    return screenshots_.empty() && !open_ended();
}

// Counts only requests still pending and given as a time; those given as a frame number add
// nothing.
emu::picoseconds capture::last_requested_time() const {
    std::lock_guard<std::mutex> hold(entry_);
    emu::picoseconds t{};
    for (const auto& s : screenshots_)
        if (const emu::picoseconds* at = s.when.time()) t = std::max(t, *at);
    return t;
}

void capture::on_frame(const emu::frame& f) {
    std::lock_guard<std::mutex> hold(entry_);
    if (finished_) return;
    last_retrace_ps_ = f.retrace_ps;  // for the run's last line, whatever is written
    if (!queue_) return;
    auto frame = std::make_shared<const emu::frame>(f);
    job now{frame, {}, !frames_dir_.empty(), gif_ || video_};
    job before{last_ ? last_ : frame, {}, false, false};
    for (auto it = screenshots_.begin(); it != screenshots_.end();) {
        switch (frame_of_moment(it->when, f.number, f.retrace_ps)) {
            case moment_frame::the_one_before:
                before.screenshots.push_back(*it);
                break;
            case moment_frame::this_one:
                now.screenshots.push_back(*it);
                break;
            case moment_frame::not_yet:
                ++it;
                continue;
        }
        it = screenshots_.erase(it);
    }
    const bool records = now.record;  // `now` moves to the writer below
    if (!before.screenshots.empty()) queue_->post([this, j = std::move(before)] { write(j); });
    if (!now.screenshots.empty() || now.frame_file || records)
        queue_->post([this, j = std::move(now)] { write(j); });
    if (records && !recorded_any_) {
        first_recorded_ps_ = f.retrace_ps;
        recorded_any_ = true;
    }
    last_ = screenshots_.empty() ? nullptr : std::move(frame);
}

emu::picoseconds capture::shown_until() const {
    std::lock_guard<std::mutex> hold(entry_);
    return last_retrace_ps_;
}

// Keeps one picture, keyed by frame number. The reference holds good only until another frame is
// asked for.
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
        still_ =
            &stills_.shape(native, still_size(shape_, shape_size_, native.width, native.height),
                           monitor::scale_filter::sharp);
        still_of_ = f.number;
    }
    return *still_;
}

// Shapes through recording_ rather than stills_, so the cached still is not disturbed.
const monitor::image& capture::recorded(const emu::frame& f, monitor::scale_filter filter) {
    return recording_.shape(pixels(f), record_size_, filter);
}

namespace {
std::uint64_t size_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
}
}  // namespace

std::uint64_t capture::recorded_bytes() const {
    if (gif_) return gif_->bytes_so_far();
    if (video_) return video_->bytes_so_far();
    return 0;
}

// Has a lock of its own because finish() calls it with entry_ already held.
void capture::fail(const std::string& error) {
    std::lock_guard<std::mutex> hold(errors_lock_);
    errors_.push_back(error);
    failed_ = true;
}

void capture::write_screenshot(const emu::frame& f, const pending& shot) {
    write_result r;
    if (!is_ansi_art(shot.path)) {
        r = write_still(still(f), shot.path);
    } else {
        const std::optional<text_screen> text = text_screen_of(f);
        if (!text) {
            std::lock_guard<std::mutex> hold(errors_lock_);
            not_made_.push_back(described(shot) + " (graphics on the screen then, no text)");
            return;
        }
        // With blinking off, the attribute's top bit brightens the background: iCE colours.
        r = write_ansi_art(*text, !f.text.blink_enabled, shot.path);
    }
    if (!r) return fail(r.error);
    std::lock_guard<std::mutex> hold(errors_lock_);
    written_.push_back({shot.path, size_of(shot.path)});
}

void capture::write(const job& j) {
    const emu::frame& f = *j.frame;
    for (const pending& shot : j.screenshots) write_screenshot(f, shot);
    if (j.frame_file && !frames_failed_) {
        const std::string path = frame_file(frames_dir_, f.number);
        const write_result r = write_still(still(f), path);
        if (!r) {
            fail(r.error);
            frames_failed_ = true;  // one line for the folder, not one for each frame after
        } else {
            ++frame_files_;
            frame_bytes_ += size_of(path);
        }
    }
    if (j.record && gif_ && gif_->recording()) {
        // Nearest: a GIF's palette then holds the frame's own colours and no blends of them.
        gif_->add_frame(recorded(f, monitor::scale_filter::nearest), f.retrace_ps);
        recorded_ps_ = f.retrace_ps.count();
        if (!gif_->error().empty()) {
            fail(gif_->error());
            gif_->abandon();  // nothing of it stays
        }
    }
    if (j.record && video_ && video_->recording()) {
        video_->add_frame(recorded(f, video_filter_), f.retrace_ps);
        recorded_ps_ = f.retrace_ps.count();
        if (!video_->error().empty()) {
            fail(video_->error());
            video_->abandon();
        }
    }
}

capture::outcome capture::finish(emu::picoseconds end) {
    std::lock_guard<std::mutex> hold(entry_);
    outcome out;
    if (finished_) return out;
    finished_ = true;
    if (queue_) queue_->drain();
    // Due by the end and not yet taken: the last frame is still on the screen.
    for (const pending& s : screenshots_) {
        const emu::picoseconds* at = s.when.time();
        const bool due = at && *at <= end;
        if (due && last_)
            write_screenshot(*last_, s);
        else
            out.not_made.push_back(described(s));
    }
    screenshots_.clear();
    last_.reset();
    // The recording is whole up to the end, however the run ended.
    if (gif_ && gif_->recording() && !gif_->has_frame()) {
        gif_->abandon();
        out.not_made.push_back("--record " + record_path_);
    }
    if (video_ && video_->recording() && !video_->has_frame()) {
        video_->abandon();
        out.not_made.push_back("--record " + record_path_);
    }
    // The last frame stays up for at least one refresh.
    const emu::picoseconds one_frame = emu::timing::mode_13h.frame_period();
    const emu::picoseconds stop = std::max(end, last_retrace_ps_ + one_frame);
    bool recorded = false;
    if (gif_ && gif_->recording()) {
        const std::string e = gif_->finish(stop);
        e.empty() ? void(recorded = true) : fail(e);
    }
    if (video_ && video_->recording()) {
        const std::string e = video_->finish(stop);
        e.empty() ? void(recorded = true) : fail(e);
    }
    std::lock_guard<std::mutex> errors(errors_lock_);
    out.errors = errors_;
    out.not_made.insert(out.not_made.begin(), not_made_.begin(), not_made_.end());
    out.written = written_;
    if (frame_files_ > 0) {
        written_file folder{frames_dir_, frame_bytes_};
        folder.files = frame_files_;
        folder.frames = true;
        out.written.push_back(folder);
    }
    if (recorded) {
        written_file file{record_path_, size_of(record_path_), stop - first_recorded_ps_};
        file.recording = true;
        out.written.push_back(file);
    }
    return out;
}

void capture::abandon() {
    {
        // Once finished_ is set under the lock, on_frame() posts nothing more, so the drain below
        // takes in the last job before the writers are destroyed.
        std::lock_guard<std::mutex> hold(entry_);
        finished_ = true;
    }
    if (queue_) queue_->drain();
    if (gif_) gif_->abandon();
    gif_.reset();
    if (video_) video_->abandon();
    video_.reset();
}

}  // namespace host
