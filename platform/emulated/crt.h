// The CRT controller's beam: where it is at a given virtual time, and what
// Input Status #1 reads there.
//
// Models the standard VGA timing of modes 13h and 03h (see timing.h): frames of 449
// lines, 400 shown, 100 character clocks a line, 80 shown. Frame k of a mode begins with
// its first displayed dot at time_of(k, 0); the timeline starts when the mode is set.
// Bit 0 of Input Status #1 is the inverted display enable (1 outside the 80 shown
// characters of a line and through the whole vertical non-display period); bit 3 is the
// vertical retrace pulse, lines 412 and 413. Leaves out: horizontal sync position,
// light-pen and diagnostic bits (read as 0), register-level reprogramming of the CRTC.
#pragma once

#include <cstdint>

#include "platform/emulated/timing.h"

namespace emu {

class crt {
public:
    void start(const timing::crt_mode& mode, picoseconds epoch);

    const timing::crt_mode& mode() const { return *mode_; }
    picoseconds epoch() const { return epoch_; }

    // Time of dot `dot` (0 = first displayed dot) of frame `k` of this mode's timeline.
    picoseconds time_of(std::uint64_t k, std::uint64_t dot) const;
    // The frame that contains time t (t >= epoch), and the dot within it.
    std::uint64_t frame_at(picoseconds t);
    std::uint32_t dot_at(picoseconds t);

    // Input Status #1 bits 0 and 3 at time t.
    std::uint8_t status(picoseconds t);
    // The first time after t at which (status & mask) differs from its value at t.
    picoseconds next_change(picoseconds t, std::uint8_t mask);

    // What a poll for (status & mask) == want sees at time t: the status, and when it is
    // not yet the one awaited, the first time after t at which it may be.
    struct probe_result {
        std::uint8_t status;
        picoseconds next;          // t itself when the status is the awaited one
        std::uint8_t next_status;  // the status from `next` on
    };
    // The shortest time the status byte holds still: the 20 blanked characters of a line.
    static constexpr picoseconds shortest_steady_ps = 6'000'000;
    probe_result probe(picoseconds t, std::uint8_t mask, std::uint8_t want);

private:
    // Makes t fall inside the cached frame; inline, since every status read asks.
    void locate(picoseconds t) {
        if (t < frame_start_ || t >= frame_end_ || !located_) relocate(t);
    }
    void relocate(picoseconds t);
    picoseconds time_in_frame(std::uint64_t dot) const;  // dot of the cached frame, may run past it

    const timing::crt_mode* mode_ = &timing::mode_03h;
    bool graphics_ = false;  // mode 13h's figures, else mode 03h's
    picoseconds epoch_ = 0;
    std::uint64_t frame_ = 0;      // cached frame index
    picoseconds frame_start_ = 0;  // its first dot
    picoseconds frame_end_ = 0;    // the next frame's first dot
    bool located_ = false;
    std::int64_t rem_ = 0;  // (frame_start_ - epoch_) * dot_hz - first dot * 1e12
};

}  // namespace emu
