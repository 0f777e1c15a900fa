#include "platform/emulated/crt.h"

#include <limits>

namespace emu {

namespace {
constexpr std::int64_t ps_per_s = timing::ps_per_s;

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return a <= 0 ? 0 : (a + b - 1) / b; }
}  // namespace

// Dot D of the timeline is scanned at epoch + ceil(D * 1e12 / dot_hz). The cached frame
// keeps the remainder of its first dot so that every later dot inside it needs only
// 64-bit arithmetic.
void crt::start(const timing::crt_mode& mode, picoseconds epoch) {
    mode_ = &mode;
    epoch_ = epoch;
    frame_ = std::numeric_limits<std::uint64_t>::max();
    frame_start_ = frame_end_ = epoch;
    locate(epoch);
}

picoseconds crt::time_of(std::uint64_t k, std::uint64_t dot) const {
    const __int128 d = __int128(k) * mode_->dots_per_frame() + dot;
    const __int128 num = d * ps_per_s;
    return epoch_ + picoseconds((num + mode_->dot_hz - 1) / mode_->dot_hz);
}

void crt::locate(picoseconds t) {
    if (t >= frame_start_ && t < frame_end_ && frame_ != std::numeric_limits<std::uint64_t>::max())
        return;
    const __int128 elapsed = t < epoch_ ? 0 : __int128(t - epoch_);
    const __int128 frame_ps_num = __int128(mode_->dots_per_frame()) * ps_per_s;  // / dot_hz
    std::uint64_t k = std::uint64_t(elapsed * mode_->dot_hz / frame_ps_num);
    // The division above is exact in dots; a frame's first dot time rounds up, so step back
    // if t falls just before the rounded start.
    while (k > 0 && time_of(k, 0) > t) --k;
    while (time_of(k + 1, 0) <= t) ++k;
    frame_ = k;
    frame_start_ = time_of(k, 0);
    frame_end_ = time_of(k + 1, 0);
    const __int128 exact_start = __int128(k) * mode_->dots_per_frame() * ps_per_s;
    rem_ = std::int64_t(__int128(frame_start_ - epoch_) * mode_->dot_hz - exact_start);
}

picoseconds crt::time_in_frame(std::uint64_t dot) const {
    return frame_start_ + ceil_div(std::int64_t(dot) * ps_per_s - rem_, mode_->dot_hz);
}

std::uint64_t crt::frame_at(picoseconds t) {
    locate(t);
    return frame_;
}

std::uint32_t crt::dot_at(picoseconds t) {
    locate(t);
    return std::uint32_t(((t - frame_start_) * mode_->dot_hz + rem_) / ps_per_s);
}

std::uint8_t crt::status(picoseconds t) {
    const std::uint32_t dot = dot_at(t);
    const std::uint32_t line = dot / mode_->dots_per_line();
    const std::uint32_t x = dot % mode_->dots_per_line();
    std::uint8_t s = 0;
    if (line >= mode_->lines_shown || x >= mode_->dots_shown()) s |= 0x01;
    if (line >= mode_->retrace_first && line < mode_->retrace_first + mode_->retrace_lines)
        s |= 0x08;
    return s;
}

picoseconds crt::next_change(picoseconds t, std::uint8_t mask) {
    const std::uint32_t dot = dot_at(t);
    const std::uint32_t dpl = mode_->dots_per_line();
    const std::uint64_t dpf = mode_->dots_per_frame();
    const std::uint32_t line = dot / dpl;
    const std::uint32_t x = dot % dpl;
    std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
    if (mask & 0x01) {
        std::uint64_t b = dpf;  // display starts again with the next frame
        if (line < mode_->lines_shown) {
            if (x < mode_->dots_shown())
                b = std::uint64_t(line) * dpl + mode_->dots_shown();
            else if (line + 1 < mode_->lines_shown)
                b = std::uint64_t(line + 1) * dpl;
        }
        next = b;
    }
    if (mask & 0x08) {
        const std::uint32_t first = mode_->retrace_first, end = first + mode_->retrace_lines;
        const std::uint64_t b = line < first ? std::uint64_t(first) * dpl
                                : line < end ? std::uint64_t(end) * dpl
                                             : dpf + std::uint64_t(first) * dpl;
        if (b < next) next = b;
    }
    if (next == std::numeric_limits<std::uint64_t>::max())
        return std::numeric_limits<picoseconds>::max();
    return time_in_frame(next);
}

}  // namespace emu
