#include "platform/emulated/crt.h"

namespace emu {

namespace {
constexpr std::int64_t ps_per_s = timing::second.count();
using pc::ports::status_blanking, pc::ports::status_retrace;
constexpr std::uint8_t shown = 0;
constexpr std::uint8_t in_retrace = status_blanking | status_retrace;

// The stretches of one frame of mode M, in order: each line's display and blanking, the
// last line's blanking running on into the vertical blanking, which the retrace cuts in
// three. Then the next frame's start.
template <const timing::crt_mode& M>
constexpr crt::stretch_table make_table() {
    static_assert(M.lines_shown < M.retrace_first &&
                  M.retrace_first + M.retrace_lines < M.lines_per_frame);
    static_assert(2 * M.lines_shown + 2 == crt::stretches);
    constexpr std::uint32_t dpl = M.dots_per_line();
    constexpr std::uint32_t n = crt::stretches;
    crt::stretch_table t{};
    std::uint32_t at = 0;
    const auto add = [&](std::uint64_t dot, std::uint8_t status) {
        const std::uint64_t num = dot * std::uint64_t(ps_per_s);
        t.whole[at] = picoseconds(std::int64_t(num / std::uint64_t(M.dot_hz)));
        t.fraction[at] = std::int64_t(num % std::uint64_t(M.dot_hz));
        if (at < n) t.status[at] = status;
        ++at;
    };
    for (std::uint32_t line = 0; line < M.lines_shown; ++line) {
        add(std::uint64_t(line) * dpl, shown);
        add(std::uint64_t(line) * dpl + M.dots_shown(), status_blanking);
    }
    add(std::uint64_t(M.retrace_first) * dpl, in_retrace);
    add(std::uint64_t(M.retrace_first + M.retrace_lines) * dpl, status_blanking);
    add(M.dots_per_frame(), shown);
    // Where each bit next changes: the frames repeat, so look on through a second one,
    // from its end backwards (the last stretch of the two has no next within them, and no
    // stretch of the first frame needs it).
    std::array<std::uint16_t, 2 * n> blank{}, retrace{};
    for (std::uint32_t i = 2 * n - 1; i-- > 0;) {
        const std::uint8_t changed = t.status[i % n] ^ t.status[(i + 1) % n];
        blank[i] = changed & status_blanking ? std::uint16_t(i + 1) : blank[i + 1];
        retrace[i] = changed & status_retrace ? std::uint16_t(i + 1) : retrace[i + 1];
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        t.next_blank[i] = blank[i];
        t.next_retrace[i] = retrace[i];
    }
    return t;
}

constexpr crt::stretch_table table_13h = make_table<timing::mode_13h>();
constexpr crt::stretch_table table_03h = make_table<timing::mode_03h>();

// Short polls wait at most a stretch, in 32-bit arithmetic (crt::first_read_soon_after).
constexpr bool stretches_fit_32_bits(const crt::stretch_table& t) {
    for (std::uint32_t i = 0; i < crt::stretches; ++i)
        if (t.whole[i + 1] - t.whole[i] >= picoseconds(std::int64_t(1) << 31)) return false;
    return true;
}
static_assert(stretches_fit_32_bits(table_13h) && stretches_fit_32_bits(table_03h));

// The beam's arithmetic with the mode's figures as constants, so that the divisions by
// the dot clock compile to multiplications.
template <const timing::crt_mode& M>
struct beam_math {
    // Unsigned: both operands are never negative inside a frame, and unsigned division by
    // a constant is the shorter sequence.
    static std::uint32_t dot(picoseconds since_start, std::int64_t rem) {
        return std::uint32_t(
            (std::uint64_t(since_start.count()) * std::uint64_t(M.dot_hz) + std::uint64_t(rem)) /
            std::uint64_t(ps_per_s));
    }
    static picoseconds offset_of(std::uint64_t dot, std::int64_t rem) {
        if (dot == 0) return {};  // rem < dot_hz, so the first dot is the frame's start
        const std::uint64_t num = dot * std::uint64_t(ps_per_s) - std::uint64_t(rem);
        return picoseconds(
            std::int64_t((num + std::uint64_t(M.dot_hz) - 1) / std::uint64_t(M.dot_hz)));
    }
};

using math_13h = beam_math<timing::mode_13h>;
using math_03h = beam_math<timing::mode_03h>;

}  // namespace

void crt::start(const timing::crt_mode& mode, picoseconds epoch) {
    mode_ = &mode;
    graphics_ = &mode == &timing::mode_13h;
    table_ = graphics_ ? &table_13h : &table_03h;
    epoch_ = epoch;
    cur_ = {};
    cur_.frame_start = epoch;
    cur_.here = stretches;  // so that entering stretch 0 is no step from the last
    enter(cur_, 0);
}

void crt::next_frame(cursor& c) const {
    const bool up = table_->fraction[stretches] > c.rem;
    c.frame_start += table_->whole[stretches] + picoseconds(up);
    c.rem += (up ? mode_->dot_hz : 0) - table_->fraction[stretches];
    ++c.frame;
}

void crt::enter(cursor& c, std::uint32_t i) {
    if (i == c.here + 1 && i < stretches) {  // the usual step: its start is known
        c.here = i;
        c.start = c.end;
        c.end = start_of(*table_, c, i + 1);
        return;
    }
    if (i >= stretches) {
        next_frame(c);
        i -= stretches;
    }
    c.here = i;
    c.start = start_of(*table_, c, i);
    c.end = start_of(*table_, c, i + 1);
}

picoseconds crt::time_of(std::uint64_t k, std::uint64_t dot) const {
    // The cursor's frame and the one after it, the ones the machine asks about, in 64 bits.
    if ((k == cur_.frame || k == cur_.frame + 1) && dot <= mode_->dots_per_frame()) {
        cursor c = cur_;
        if (k != c.frame) next_frame(c);
        return c.frame_start +
               (graphics_ ? math_13h::offset_of(dot, c.rem) : math_03h::offset_of(dot, c.rem));
    }
    const __int128 d = __int128(k) * mode_->dots_per_frame() + dot;
    const __int128 num = d * ps_per_s;
    return epoch_ + picoseconds(std::int64_t((num + mode_->dot_hz - 1) / mode_->dot_hz));
}

void crt::find_frame(picoseconds t) {
    const __int128 elapsed = t < epoch_ ? 0 : __int128((t - epoch_).count());
    const __int128 frame_ps_num = __int128(mode_->dots_per_frame()) * ps_per_s;  // / dot_hz
    std::uint64_t k = std::uint64_t(elapsed * mode_->dot_hz / frame_ps_num);
    // The division above is exact in dots; a frame's first dot time rounds up, so step back
    // if t falls just before the rounded start.
    const auto start = [&](std::uint64_t f) {
        const __int128 num = __int128(f) * mode_->dots_per_frame() * ps_per_s;
        return epoch_ + picoseconds(std::int64_t((num + mode_->dot_hz - 1) / mode_->dot_hz));
    };
    while (k > 0 && start(k) > t) --k;
    while (start(k + 1) <= t) ++k;
    cur_.frame = k;
    cur_.frame_start = start(k);
    const __int128 exact_start = __int128(k) * mode_->dots_per_frame() * ps_per_s;
    cur_.rem =
        std::int64_t(__int128((cur_.frame_start - epoch_).count()) * mode_->dot_hz - exact_start);
}

void crt::relocate(picoseconds t) {
    // Reads in a row usually find the beam a stretch or two further on.
    for (int step = 0; step < 2 && t >= cur_.end; ++step) {
        enter(cur_, cur_.here + 1);
        if (t < cur_.end) return;
    }
    if (t >= start_of(*table_, cur_, stretches)) next_frame(cur_);  // most likely the next
    if (t < cur_.frame_start || t >= start_of(*table_, cur_, stretches)) find_frame(t);
    // The last stretch that starts at or before t.
    std::uint32_t lo = 0, hi = stretches;  // start_of(lo) <= t < start_of(hi)
    while (hi - lo > 1) {
        const std::uint32_t mid = (lo + hi) / 2;
        if (start_of(*table_, cur_, mid) <= t)
            lo = mid;
        else
            hi = mid;
    }
    cur_.here = stretches;  // not a step from the last one
    enter(cur_, lo);
}

std::uint32_t crt::dot_at(picoseconds t) {
    locate(t);
    return graphics_ ? math_13h::dot(t - cur_.frame_start, cur_.rem)
                     : math_03h::dot(t - cur_.frame_start, cur_.rem);
}

}  // namespace emu
