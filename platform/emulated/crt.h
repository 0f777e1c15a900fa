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
//
// Dot D of the timeline is scanned at epoch + ceil(D * 1e12 / dot_hz). The status holds
// still over stretches of dots (a line's display, its blanking, the vertical blanking
// before, in and after the retrace): 802 of them a frame. Each mode has a table of where
// they begin, as the whole and fractional picoseconds of their first dot after the frame's
// exact start; the time of one in any frame is the frame's first dot plus the whole part,
// plus one when the fraction passes the frame's own (a compare, no multiply or divide).
// The beam keeps a cursor on the stretch it was last asked about, and polls walk on from
// there, stretch by stretch.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "platform/emulated/timing.h"
#include "platform/ports.h"

namespace emu {

class crt {
public:
    void start(const timing::crt_mode& mode, picoseconds epoch);

    const timing::crt_mode& mode() const { return *mode_; }
    picoseconds epoch() const { return epoch_; }

    // Time of dot `dot` (0 = first displayed dot) of frame `k` of this mode's timeline.
    picoseconds time_of(std::uint64_t k, std::uint64_t dot) const;
    // The dot of its frame that the beam scans at time t (t >= epoch).
    std::uint32_t dot_at(picoseconds t);

    // Input Status #1 bits 0 and 3 at time t.
    std::uint8_t status(picoseconds t) {
        locate(t);
        return table_->status[cur_.here];
    }

    // A loop of reads of Input Status #1 at t0, t0 + period, t0 + 2 period, ... until one
    // sees (status & mask) == want: the time of that read and what it saw; `never` as
    // the time when no read ever can. Jumps from one change of the masked bits to the next.
    struct poll_result {
        picoseconds at;
        std::uint8_t status;
    };
    // The shortest time the status byte holds still: the 20 blanked characters of a line.
    static constexpr picoseconds shortest_steady_ps = std::chrono::microseconds(6);
    // The period is a count of picoseconds (a template argument cannot be a duration).
    template <std::int64_t period_ps>
    poll_result poll(picoseconds t0, std::uint8_t mask, std::uint8_t want);

    // The same for the usual case, kept short: t0 inside the cursor's stretch (holds(t0))
    // and a wait for one bit that ends at the latest in the next stretch of the same frame.
    // Returns false, changing nothing, when the wait is not of that kind.
    bool holds(picoseconds t) const { return t >= cur_.start && t < cur_.end; }
    template <std::int64_t period_ps, std::uint8_t mask, std::uint8_t want>
    bool poll_near(picoseconds t0, poll_result& result);

    // The stretches of a frame of one mode. Stretch i's first dot comes dot * 1e12 / dot_hz
    // = whole[i] + fraction[i] / dot_hz picoseconds after the frame's exact start; entry
    // `stretches` is the next frame's start.
    static constexpr std::uint32_t stretches = 802;
    struct stretch_table {
        std::array<picoseconds, stretches + 1> whole;      // floor(dot * 1e12 / dot_hz) ps
        std::array<std::int64_t, stretches + 1> fraction;  // dot * 1e12 mod dot_hz
        std::array<std::uint8_t, stretches> status;
        // The next stretch at which bit 0 (blank), or bit 3 (retrace), differs from this
        // one's, counting on into the next frame (an index of `stretches` or more)...
        std::array<std::uint16_t, stretches> next_blank, next_retrace;
    };

private:
    // Where the beam was last found: a stretch of a frame, with the times that bound it.
    struct cursor {
        picoseconds start{};     // the stretch's first dot
        std::uint32_t here = 0;  // the stretch
        // The next stretch's first dot. Not next to `start`: stored together as one
        // 16-byte write, the next poll's read of `end` alone would wait for that to finish.
        picoseconds end{};
        std::uint64_t frame = 0;    // the frame
        picoseconds frame_start{};  // its first dot
        std::int64_t rem = 0;       // frame_start * dot_hz - its exact start, in [0, dot_hz)
    };
    // Start of stretch i of the cursor's frame (i <= stretches: the last, the next frame's).
    static picoseconds start_of(const stretch_table& t, const cursor& c, std::uint32_t i) {
        return c.frame_start + t.whole[i] + picoseconds(t.fraction[i] > c.rem);
    }
    void next_frame(cursor& c) const;        // the cursor's frame turned into the next one
    void enter(cursor& c, std::uint32_t i);  // stretch i, which may lie in the next frame
    // Makes t fall inside the cursor's stretch; inline, since every status read asks.
    void locate(picoseconds t) {
        if (t < cur_.start || t >= cur_.end) [[unlikely]]
            relocate(t);
    }
    void relocate(picoseconds t);
    void find_frame(picoseconds t);  // puts the cursor's frame on the one that holds t
    // Reads come every period from t0: the first at or after `change` (> t0).
    template <std::int64_t period_ps>
    static picoseconds first_read_at_or_after(picoseconds t0, picoseconds change) {
        constexpr auto period = std::uint64_t(period_ps);
        const auto wait = std::uint64_t((change - t0).count());
        return t0 + picoseconds(std::int64_t((wait + period - 1) / period * period));
    }
    // The same for a change less than 2^32 ps (4.3 ms) ahead, as the start of the stretch
    // after the beam's always is: 32-bit arithmetic, a shorter multiply.
    template <std::int64_t period_ps>
    static picoseconds first_read_soon_after(picoseconds t0, picoseconds change) {
        constexpr auto period = std::uint32_t(period_ps);
        const auto wait = std::uint32_t((change - t0).count());
        return t0 + picoseconds((wait + period - 1) / period * period);
    }

    const timing::crt_mode* mode_ = &timing::mode_03h;
    const stretch_table* table_ = nullptr;
    bool graphics_ = false;  // mode 13h's figures, else mode 03h's
    picoseconds epoch_{};
    cursor cur_;
};

template <std::int64_t period_ps, std::uint8_t mask, std::uint8_t want>
[[gnu::always_inline]] inline bool crt::poll_near(picoseconds t0, poll_result& result) {
    static_assert(mask == pc::ports::status_blanking || mask == pc::ports::status_retrace,
                  "one bit");
    // A read that lands less than the status's shortest steady time after a change sees
    // the status that the change brought: the first read at or after a change lies in the
    // stretch it begins.
    static_assert(period_ps > 0 && picoseconds(period_ps) < shortest_steady_ps);
    const stretch_table& t = *table_;
    const std::uint32_t i = cur_.here;
    const std::uint8_t status = t.status[i];
    if ((status & mask) == want) {
        result = {t0, status};
        return true;
    }
    // The bit has two values: when the next stretch of the frame has the other, that is
    // where the wait ends.
    if (i + 1 >= stretches || !((status ^ t.status[i + 1]) & mask)) return false;
    const picoseconds start = cur_.end;
    cur_.here = i + 1;
    cur_.start = start;
    cur_.end = start_of(t, cur_, i + 2);
    result = {first_read_soon_after<period_ps>(t0, start), t.status[i + 1]};
    return true;
}

template <std::int64_t period_ps>
crt::poll_result crt::poll(picoseconds t0, std::uint8_t mask, std::uint8_t want) {
    static_assert(period_ps > 0 && picoseconds(period_ps) < shortest_steady_ps);
    locate(t0);
    const stretch_table& t = *table_;
    std::uint8_t s = t.status[cur_.here];
    if ((s & mask) == want) return {t0, s};
    // The status is 00h (display), 01h (blanking) or 09h (retrace), nothing else.
    using pc::ports::status_blanking, pc::ports::status_retrace;
    if (want != 0 && want != (mask & status_blanking) &&
        want != (mask & (status_blanking | status_retrace)))
        return {never, s};
    do {
        // The next stretch where a masked bit changes: with both bits, every next one.
        const std::uint32_t i = cur_.here;
        enter(cur_, !(mask & status_retrace)    ? t.next_blank[i]
                    : !(mask & status_blanking) ? t.next_retrace[i]
                                                : i + 1);
        s = t.status[cur_.here];
    } while ((s & mask) != want);
    return {first_read_at_or_after<period_ps>(t0, cur_.start), s};
}

}  // namespace emu
