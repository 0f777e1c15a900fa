#include "platform/emulated/crt.h"

#include <limits>

namespace emu {

namespace {
constexpr std::int64_t ps_per_s = timing::ps_per_s;

}  // namespace

// Dot D of the timeline is scanned at epoch + ceil(D * 1e12 / dot_hz). The cached frame
// keeps the remainder of its first dot so that every later dot inside it needs only
// 64-bit arithmetic.
void crt::start(const timing::crt_mode& mode, picoseconds epoch) {
    mode_ = &mode;
    graphics_ = &mode == &timing::mode_13h;
    epoch_ = epoch;
    located_ = false;
    locate(epoch);
}

picoseconds crt::time_of(std::uint64_t k, std::uint64_t dot) const {
    const __int128 d = __int128(k) * mode_->dots_per_frame() + dot;
    const __int128 num = d * ps_per_s;
    return epoch_ + picoseconds((num + mode_->dot_hz - 1) / mode_->dot_hz);
}

void crt::relocate(picoseconds t) {
    const __int128 elapsed = t < epoch_ ? 0 : __int128(t - epoch_);
    const __int128 frame_ps_num = __int128(mode_->dots_per_frame()) * ps_per_s;  // / dot_hz
    std::uint64_t k = std::uint64_t(elapsed * mode_->dot_hz / frame_ps_num);
    // The division above is exact in dots; a frame's first dot time rounds up, so step back
    // if t falls just before the rounded start.
    while (k > 0 && time_of(k, 0) > t) --k;
    while (time_of(k + 1, 0) <= t) ++k;
    frame_ = k;
    located_ = true;
    frame_start_ = time_of(k, 0);
    frame_end_ = time_of(k + 1, 0);
    const __int128 exact_start = __int128(k) * mode_->dots_per_frame() * ps_per_s;
    rem_ = std::int64_t(__int128(frame_start_ - epoch_) * mode_->dot_hz - exact_start);
}

std::uint64_t crt::frame_at(picoseconds t) {
    locate(t);
    return frame_;
}

// The beam's arithmetic with the mode's figures as constants, so that the divisions by
// the dot clock and the line length compile to multiplications: polls run through these
// thousands of times a frame.
template <const timing::crt_mode& M>
struct beam_math {
    // Unsigned: both operands are never negative inside a frame, and unsigned division by
    // a constant is the shorter sequence.
    static std::uint32_t dot(picoseconds since_start, std::int64_t rem) {
        return std::uint32_t(
            (std::uint64_t(since_start) * std::uint64_t(M.dot_hz) + std::uint64_t(rem)) /
            std::uint64_t(ps_per_s));
    }
    static picoseconds offset_of(std::uint64_t dot, std::int64_t rem) {
        if (dot == 0) return 0;  // rem < dot_hz, so the first dot is the frame's start
        const std::uint64_t num = dot * std::uint64_t(ps_per_s) - std::uint64_t(rem);
        return picoseconds((num + std::uint64_t(M.dot_hz) - 1) / std::uint64_t(M.dot_hz));
    }
    static std::uint8_t status(std::uint32_t dot) {
        const std::uint32_t line = dot / M.dots_per_line();
        const std::uint32_t x = dot % M.dots_per_line();
        std::uint8_t s = 0;
        if (line >= M.lines_shown || x >= M.dots_shown()) s |= 0x01;
        if (line >= M.retrace_first && line < M.retrace_first + M.retrace_lines) s |= 0x08;
        return s;
    }
    // The first dot after `dot` at which (status & mask) changes; may lie in the next frame.
    static std::uint64_t next_change(std::uint32_t dot, std::uint8_t mask) {
        constexpr std::uint32_t dpl = M.dots_per_line();
        constexpr std::uint64_t dpf = M.dots_per_frame();
        const std::uint32_t line = dot / dpl;
        const std::uint32_t x = dot % dpl;
        std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
        if (mask & 0x01) {
            std::uint64_t b = dpf;  // display starts again with the next frame
            if (line < M.lines_shown) {
                if (x < M.dots_shown())
                    b = std::uint64_t(line) * dpl + M.dots_shown();
                else if (line + 1 < M.lines_shown)
                    b = std::uint64_t(line + 1) * dpl;
            }
            next = b;
        }
        if (mask & 0x08) {
            constexpr std::uint32_t first = M.retrace_first, end = first + M.retrace_lines;
            const std::uint64_t b = line < first ? std::uint64_t(first) * dpl
                                    : line < end ? std::uint64_t(end) * dpl
                                                 : dpf + std::uint64_t(first) * dpl;
            if (b < next) next = b;
        }
        return next;
    }
};

using math_13h = beam_math<timing::mode_13h>;
using math_03h = beam_math<timing::mode_03h>;

std::uint32_t crt::dot_at(picoseconds t) {
    locate(t);
    return graphics_ ? math_13h::dot(t - frame_start_, rem_)
                     : math_03h::dot(t - frame_start_, rem_);
}

picoseconds crt::time_in_frame(std::uint64_t dot) const {
    return frame_start_ +
           (graphics_ ? math_13h::offset_of(dot, rem_) : math_03h::offset_of(dot, rem_));
}

std::uint8_t crt::status(picoseconds t) {
    const std::uint32_t dot = dot_at(t);
    return graphics_ ? math_13h::status(dot) : math_03h::status(dot);
}

picoseconds crt::next_change(picoseconds t, std::uint8_t mask) {
    const std::uint32_t dot = dot_at(t);
    const std::uint64_t next =
        graphics_ ? math_13h::next_change(dot, mask) : math_03h::next_change(dot, mask);
    if (next == std::numeric_limits<std::uint64_t>::max())
        return std::numeric_limits<picoseconds>::max();
    return time_in_frame(next);
}

crt::probe_result crt::probe(picoseconds t, std::uint8_t mask, std::uint8_t want) {
    const std::uint32_t dot = dot_at(t);
    const std::uint8_t s = graphics_ ? math_13h::status(dot) : math_03h::status(dot);
    if ((s & mask) == want) return {s, t, s};
    const std::uint64_t next =
        graphics_ ? math_13h::next_change(dot, mask) : math_03h::next_change(dot, mask);
    if (next == std::numeric_limits<std::uint64_t>::max())
        return {s, std::numeric_limits<picoseconds>::max(), s};
    const std::uint64_t in_frame = next % mode_->dots_per_frame();
    const std::uint8_t after = graphics_ ? math_13h::status(std::uint32_t(in_frame))
                                         : math_03h::status(std::uint32_t(in_frame));
    return {s, time_in_frame(next), after};
}

}  // namespace emu
