// What a run writes of the monitor's picture: screenshots at given times or frames, every
// frame as a numbered PNG, and a recording (an animated GIF or a video). It watches the machine's
// frames and turns only the ones it needs into pixels, each at the shape asked for (shape.h).
//
// The thread that runs the machine only notes what each frame owes and hands the frame to
// a writer thread of the capture's own (write_queue.h), which draws and writes it; a
// failed output is known at once (failed()), so the run can stop there. When the run
// ends, finish() writes what the queue still holds and accounts for every output asked
// for: written, failed (with the path and the system's reason), or not made because the
// run ended before its moment.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/capture/shape.h"
#include "host/cli/options.h"
#include "monitor/font.h"
#include "monitor/image.h"
#include "platform/emulated/frame.h"

namespace host {

class gif_writer;
class video_recorder;
class write_queue;

class capture {
public:
    // Frames waiting for the writer before on_frame() waits for it: about two seconds of
    // display, a few megabytes.
    static constexpr std::size_t queue_limit = 128;

    capture(const options& o, const monitor::font* glyphs);
    ~capture();  // abandons what was not finished

    // Why the capture cannot start ("" when it can): one line naming the output.
    const std::string& error() const { return setup_error_; }
    // True when the run needs frames at all.
    bool wanted() const;
    // Frames or a recording: outputs with no end of their own, made for as long as the run.
    bool open_ended() const;
    // Nothing left to take: every screenshot handed to the writer, nothing open-ended.
    bool complete() const;
    // The latest time a screenshot asks for (0 when none is given as a time).
    emu::picoseconds last_requested_time() const;

    // A frame is complete (the vertical retrace after it has begun). Called by the thread
    // that runs the machine; returns at once unless the writer is `queue_limit` behind.
    void on_frame(const emu::frame& f);
    // True once an output has failed: the run should stop.
    bool failed() const { return failed_; }
    // When the latest frame given to on_frame() was complete (0 before the first).
    emu::picoseconds shown_until() const;

    // How large the recording has grown so far (0 without one), and the time of the last
    // frame in it (the writer may be some way behind the machine): from any thread.
    std::uint64_t recorded_bytes() const;
    emu::picoseconds recorded_until() const { return emu::picoseconds(recorded_ps_.load()); }
    const std::string& record_path() const { return record_path_; }

    // A file the run wrote, or the folder of its frame files.
    struct written_file {
        std::string path;
        std::uint64_t bytes = 0;
        emu::picoseconds length{};  // a recording's: how long it plays
        std::uint64_t files = 1;    // in the folder of frame files
        bool recording = false;
        bool frames = false;
    };
    struct outcome {
        std::vector<std::string> errors;    // one line for each output that failed
        std::vector<std::string> not_made;  // outputs asked for later than the run lasted
        std::vector<written_file> written;  // in the order they were finished
        bool ok() const { return errors.empty() && not_made.empty(); }
    };
    // The run ended at virtual time `end`: writes what is queued, takes the screenshots due
    // by `end` from the last frame, completes the recording and says what became of every
    // output. Later frames are ignored. Safe to call from another thread than on_frame's.
    outcome finish(emu::picoseconds end);
    // A run that never started: nothing is written and no half-written file stays.
    void abandon();

private:
    struct job;
    void write(const job& j);  // on the writer thread
    void fail(const std::string& error);
    struct pending;
    void write_screenshot(const emu::frame& f, const pending& shot);
    const monitor::image& pixels(const emu::frame& f);
    const monitor::image& still(const emu::frame& f);  // at the stills' shape
    // At the recording's shape: nearest for a palette (GIF), sharp for true colour (video).
    const monitor::image& recorded(const emu::frame& f, monitor::scale_filter filter);

    struct pending {
        time_spec when;
        std::string path;  // a PNG, or ANSI art of the text screen (.ans)
    };
    static std::string described(const pending& shot);  // as the command line asked for it
    std::vector<pending> screenshots_;
    std::string frames_dir_;
    std::string record_path_;
    std::unique_ptr<gif_writer> gif_;        // set up front; abandoned by the writer if it fails
    std::unique_ptr<video_recorder> video_;  // the same, for a video
    monitor::scale_filter video_filter_ = monitor::scale_filter::sharp;
    const monitor::font* glyphs_;
    std::string setup_error_;

    // On the machine's thread (and finish()), under `entry_`.
    mutable std::mutex entry_;
    std::shared_ptr<const emu::frame> last_;  // the latest frame, while screenshots wait
    emu::picoseconds last_retrace_ps_{};
    emu::picoseconds first_recorded_ps_{};  // when the recording's first frame was shown
    bool recorded_any_ = false;
    bool finished_ = false;

    // On the writer thread (and finish(), once it has drained the queue).
    monitor::image picture_;
    std::uint64_t picture_of_ = ~std::uint64_t(0);  // the frame `picture_` shows
    picture_shape shape_;                           // of stills
    picture_size shape_size_;                       // of stills, when sized
    picture_size record_size_;                      // of every recorded frame
    shaper stills_, recording_;
    const monitor::image* still_ = nullptr;  // still(f) of the frame `still_of_`
    std::uint64_t still_of_ = ~std::uint64_t(0);
    bool frames_failed_ = false;
    std::uint64_t frame_files_ = 0, frame_bytes_ = 0;

    std::mutex errors_lock_;  // and of `written_`
    std::vector<std::string> errors_;
    std::vector<std::string> not_made_;  // on the writer thread: ANSI art of a graphics frame
    std::vector<written_file> written_;
    std::atomic<bool> failed_{false};
    std::atomic<std::int64_t> recorded_ps_{0};

    std::unique_ptr<write_queue> queue_;  // last: its thread ends before the rest goes
};

}  // namespace host
