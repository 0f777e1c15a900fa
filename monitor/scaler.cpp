// Nearest sampling takes the source pixel under the left (top) edge of each box pixel;
// linear sampling blends the two around its centre, two 8-bit lanes per multiply.
#include "monitor/scaler.h"

#include <algorithm>
#include <cstring>

namespace monitor {

namespace {

// Nearest: the source pixel under the left (top) edge of destination pixel d. From 720
// text columns down to 640 this leaves out the ninth, mostly blank, dot column of each
// cell, where sampling at pixel centres would cut through the glyphs.
int nearest_tap(int d, int dst_size, int src_size) {
    return int(std::int64_t(d) * src_size / dst_size);
}

linear_tap linear_tap_for(int d, int dst_size, int src_size) {
    const long long num = (2ll * d + 1) * src_size - dst_size;  // 2 * dst_size * position
    if (num <= 0) return {0, 0, 0};
    const int first = int(num / (2ll * dst_size));
    if (first >= src_size - 1) return {src_size - 1, src_size - 1, 0};
    const int weight = int((num % (2ll * dst_size)) * 256 / (2ll * dst_size));
    return {first, first + 1, weight};
}

// Blends two pixels of four 8-bit lanes, `w` of 256 parts of b, two lanes per multiply.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t v = 256 - w;
    const std::uint32_t even = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const std::uint32_t odd =
        (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return even | odd;
}

std::uint32_t convert(std::uint32_t v, const pixel_layout& l) {
    return (v >> 16 & 0xFF) << l.r_shift | (v >> 8 & 0xFF) << l.g_shift | (v & 0xFF) << l.b_shift |
           l.fixed_bits;
}

}  // namespace

void axis_taps::prepare(int src_size, int dst_size, bool smooth_taps) {
    if (src == src_size && dst == dst_size && smooth == smooth_taps) return;
    src = src_size, dst = dst_size, smooth = smooth_taps;
    nearest.resize(std::size_t(dst));
    linear.resize(smooth ? std::size_t(dst) : 0);
    lo.assign(std::size_t(src), dst);
    hi.assign(std::size_t(src), -1);
    for (int d = 0; d < dst; ++d) {
        int a, b;
        if (smooth) {
            linear[std::size_t(d)] = linear_tap_for(d, dst, src);
            a = linear[std::size_t(d)].first, b = linear[std::size_t(d)].second;
        } else {
            a = b = nearest[std::size_t(d)] = nearest_tap(d, dst, src);
        }
        for (int i = a; i <= b; ++i) {
            lo[std::size_t(i)] = std::min(lo[std::size_t(i)], d);
            hi[std::size_t(i)] = std::max(hi[std::size_t(i)], d);
        }
    }
    // A source pixel that no box pixel uses (when shrinking) takes the box pixels
    // around it, so that a range of source pixels maps to the box pixels between.
    for (int i = src - 2; i >= 0; --i)
        lo[std::size_t(i)] = std::min(lo[std::size_t(i)], lo[std::size_t(i + 1)]);
    for (int i = 1; i < src; ++i)
        hi[std::size_t(i)] = std::max(hi[std::size_t(i)], hi[std::size_t(i - 1)]);
}

template <bool identity>
void scaler::smooth_row(const packed_image& f, int y, int x0, int x1, const pixel_layout& l,
                        std::uint32_t* out) const {
    const linear_tap ty = rows_.linear[std::size_t(y)];
    const std::uint32_t* a = &f.pixels[std::size_t(ty.first) * f.width];
    const std::uint32_t* b = &f.pixels[std::size_t(ty.second) * f.width];
    const auto wy = std::uint32_t(ty.weight);
    for (int x = x0; x <= x1; ++x) {
        const linear_tap t = columns_.linear[std::size_t(x)];
        std::uint32_t v = blend(a[t.first], a[t.second], std::uint32_t(t.weight));
        if (wy) v = blend(v, blend(b[t.first], b[t.second], std::uint32_t(t.weight)), wy);
        out[x] = identity ? v : convert(v, l);
    }
}

void scaler::paint_row(const packed_image& f, int y, int x0, int x1, const pixel_layout& l,
                       std::uint32_t* out, const std::uint32_t* above) const {
    const bool identity = l.r_shift == 16 && l.g_shift == 8 && l.b_shift == 0 && l.fixed_bits == 0;
    if (rows_.smooth) {
        identity ? smooth_row<true>(f, y, x0, x1, l, out) : smooth_row<false>(f, y, x0, x1, l, out);
        return;
    }
    const int sy = rows_.nearest[std::size_t(y)];
    if (above && y > 0 && rows_.nearest[std::size_t(y - 1)] == sy) {
        std::memcpy(out + x0, above + x0, std::size_t(x1 - x0 + 1) * 4);
        return;
    }
    const std::uint32_t* src = &f.pixels[std::size_t(sy) * f.width];
    const int* tap = columns_.nearest.data();
    if (identity) {
        for (int x = x0; x <= x1; ++x) out[x] = src[tap[x]];
    } else {
        for (int x = x0; x <= x1; ++x) out[x] = convert(src[tap[x]], l);
    }
}

}  // namespace monitor
