// Video recordings of the emulated display, through FFmpeg's libraries.
//
// The file's extension picks the kind: .mp4 is H.264 High (4:2:0, as every player takes
// it) with its index at the front, so that a player or a site can start before the whole
// file is in; .webm is VP9 (4:2:0); .mkv is FFV1, lossless RGB that decodes back to exactly
// the colours given. 4:2:0 is BT.709 in studio range, and the stream says so, so that
// players turn it back into the VGA's colours. Frames are encoded as they arrive, so memory
// stays flat however long the run; the file grows unnamed beside the target and gets its
// name when the recording finishes (see atomic_file.h), or is dropped when it is abandoned.
// Moving MP4's index to the front rewrites the file through the same stream, when it
// finishes, so that too happens before the file has a name.
//
// Time: every frame's timestamp comes from its own virtual time, never from adding up
// frame periods, so nothing drifts however long the run. The encoder counts in ticks of
// 1/125,875 s, in which a mode 13h frame (359,200 dots at 25.175 MHz) lasts exactly 1,796
// ticks; a text-mode frame (404,100 dots at 28.322 MHz) lands within half a tick (4 us)
// of its time. MP4 keeps those ticks; WebM and Matroska store whole milliseconds, the
// nearest one to each frame's time. At a standard rate (video_options::rate) the file has
// a frame at every tick of that rate from the first frame on, each the frame that was on
// the screen at that instant.
//
// Size: the output size is fixed when the recording opens; each frame is brought to it
// with nearest-neighbour sampling (no new colours: a frame that already has the size is
// taken as it is). 4:2:0 needs an even width and height: an odd size is padded with one
// black column or row on the right or at the bottom. Lossless RGB keeps the size as is.
//
// Built into the video module (video_recorder.h), and into the tests directly.
//
// Single-threaded (the encoders run threads of their own); not for signal handlers: on a
// signal, let the run end and call finish or abandon.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/capture/video_recorder.h"

namespace host {

class video_writer final : public video_recorder {
public:
    video_writer();
    ~video_writer() override;  // abandons a recording that was not finished
    video_writer(const video_writer&) = delete;
    video_writer& operator=(const video_writer&) = delete;

    // Starts a recording that finish() will put at `path`, whose extension (.mp4, .webm,
    // .mkv) picks the kind. Returns "" or what went wrong (then nothing is left behind).
    std::string open(const std::string& path, const video_options& options = {}) override;

    // The frame the display began to show at virtual time `at` (non-decreasing).
    void add_frame(const monitor::image& frame, emu::picoseconds at) override;

    // Ends the recording at virtual time `end` (the last frame lasts until then, at least
    // one tick), writes what the encoder still holds and renames the file into place.
    // Returns "" or what went wrong (then nothing is left behind).
    std::string finish(emu::picoseconds end) override;

    // Drops the recording and its temporary file.
    void abandon() override;

    bool recording() const override;
    // Whether a frame has been added since open().
    bool has_frame() const override;
    // The first error ("" while all is well): one line naming the path.
    const std::string& error() const override;
    std::uint64_t bytes_so_far() const override { return bytes_; }

private:
    struct state;
    std::unique_ptr<state> s_;
    std::atomic<std::uint64_t> bytes_{0};
};

}  // namespace host
