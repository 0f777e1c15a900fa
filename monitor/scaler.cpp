#include "monitor/scaler.h"

#include <algorithm>
#include <cstring>

namespace monitor {

namespace {

// Linear: the two source pixels around the centre of output pixel d and the weight of the
// second, out of 256.
scale_tap linear_tap(int d, int dst_size, int src_size) {
    const long long num = (2ll * d + 1) * src_size - dst_size;  // 2 * dst_size * position
    if (num <= 0) return {0, 0, 0};
    const int first = int(num / (2ll * dst_size));
    if (first >= src_size - 1) return {src_size - 1, src_size - 1, 0};
    const int weight = int((num % (2ll * dst_size)) * 256 / (2ll * dst_size));
    return {first, first + 1, weight};
}

scale_tap tap_for(int d, int dst_size, int src_size, scale_filter f) {
    switch (f) {
        case scale_filter::nearest: {
            const int s = int(std::int64_t(d) * src_size / dst_size);
            return {s, s, 0};
        }
        case scale_filter::sharp: {
            if (dst_size < src_size) break;  // shrinking: linear
            // The output pixel covers source positions [a, b) in units of 1/dst_size of a
            // source pixel, at most one edge between two source pixels.
            const std::int64_t a = std::int64_t(d) * src_size, b = a + src_size;
            const int first = int(a / dst_size);
            const std::int64_t edge = std::int64_t(first + 1) * dst_size;
            if (b <= edge || first + 1 >= src_size) return {first, first, 0};
            const int weight = int(((b - edge) * 256 + src_size / 2) / src_size);
            return {first, first + 1, std::min(weight, 255)};
        }
        case scale_filter::smooth:
            break;
    }
    return linear_tap(d, dst_size, src_size);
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

using eight = std::uint32_t __attribute__((vector_size(32)));  // pixels

// n pixels of colour c from p on, eight at a time.
inline void fill(std::uint32_t* p, int n, std::uint32_t c) {
    const eight cs = {c, c, c, c, c, c, c, c};
    int i = 0;
    for (; i + 8 <= n; i += 8) std::memcpy(p + i, &cs, 32);
    for (; i < n; ++i) p[i] = c;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define BBS_ALSO_FOR_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define BBS_ALSO_FOR_AVX2
#endif

// A source row scaled along the columns, over output columns x0..x1: a run of one colour
// in the source makes its output pixels (and those on the edges inside it) that colour;
// the pixels on an edge between two colours are blended one by one.
BBS_ALSO_FOR_AVX2
void along_row(const scale_axis& columns, const std::uint32_t* src, int x0, int x1,
               std::uint32_t* out) {
    const int n = columns.src();
    for (int d = x0; d <= x1;) {
        const scale_tap& t = columns.tap(d);
        const std::uint32_t c = src[t.first];
        if (t.weight && src[t.second] != c) {
            out[d] = blend(c, src[t.second], std::uint32_t(t.weight));
            ++d;
            continue;
        }
        // The rest of the run, eight pixels at a time.
        int r = t.second;
        const eight cs = {c, c, c, c, c, c, c, c};
        while (r + 8 < n && std::memcmp(src + r + 1, &cs, 32) == 0) r += 8;
        while (r + 1 < n && src[r + 1] == c) ++r;
        // Up to the first output pixel that takes in the next source pixel.
        const int end = std::min(r + 1 < n ? columns.first_output_from(r + 1) - 1 : x1, x1);
        fill(out + d, end - d + 1, c);
        d = end + 1;
    }
}

// The blend of two rows of n pixels, w of 256 parts of b, eight pixels (32 lanes) at a time: the
// same lane by lane as blend(). On x86-64 built twice, the second time for the wider
// vectors of AVX2, which the processor picks at load.
BBS_ALSO_FOR_AVX2
void blend_rows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t w, int n,
                std::uint32_t* out) {
    using bytes = std::uint8_t __attribute__((vector_size(32)));  // eight pixels
    using lanes = std::uint16_t __attribute__((vector_size(64)));
    const auto v = std::uint16_t(256 - w), ww = std::uint16_t(w);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        bytes pa, pb;
        std::memcpy(&pa, a + i, 32);
        std::memcpy(&pb, b + i, 32);
        const lanes sum =
            __builtin_convertvector(pa, lanes) * v + __builtin_convertvector(pb, lanes) * ww;
        const bytes q = __builtin_convertvector(sum >> 8, bytes);
        std::memcpy(out + i, &q, 32);
    }
    for (; i < n; ++i) out[i] = blend(a[i], b[i], w);
}

}  // namespace

void scale_axis::prepare(int src_size, int dst_size, scale_filter f) {
    src_size = std::max(src_size, 0);
    dst_size = std::max(dst_size, 0);
    if (src_ == src_size && dst_ == dst_size && filter_ == f && taps_.size() == std::size_t(dst_))
        return;
    src_ = src_size, dst_ = dst_size, filter_ = f;
    blends_ = false;
    taps_.assign(src_ > 0 ? std::size_t(dst_) : 0, scale_tap{});
    lo_.assign(std::size_t(src_), dst_);
    hi_.assign(std::size_t(src_), -1);
    if (src_ == 0 || dst_ == 0) return;
    for (int d = 0; d < dst_; ++d) {
        scale_tap t = tap_for(d, dst_, src_, f);
        if (t.weight == 0) t.second = t.first;
        blends_ = blends_ || t.weight != 0;
        taps_[std::size_t(d)] = t;
        for (int i = t.first; i <= t.second; ++i) {
            lo_[std::size_t(i)] = std::min(lo_[std::size_t(i)], d);
            hi_[std::size_t(i)] = std::max(hi_[std::size_t(i)], d);
        }
    }
    // A source pixel that no output pixel uses (when shrinking) takes the output pixels
    // around it, so that a range of source pixels maps to the output pixels between.
    for (int i = src_ - 2; i >= 0; --i)
        lo_[std::size_t(i)] = std::min(lo_[std::size_t(i)], lo_[std::size_t(i + 1)]);
    for (int i = 1; i < src_; ++i)
        hi_[std::size_t(i)] = std::max(hi_[std::size_t(i)], hi_[std::size_t(i - 1)]);
}

column_span scale_axis::output_span(int first, int last) const {
    first = std::max(first, 0);
    last = std::min(last, src_ - 1);
    if (last < first) return {};
    const int a = lo_[std::size_t(first)], b = hi_[std::size_t(last)];
    return a <= b ? column_span{a, b} : column_span{};
}

void scaler::prepare(int src_w, int src_h, int dst_w, int dst_h, scale_filter f) {
    columns_.prepare(src_w, dst_w, f);
    rows_.prepare(src_h, dst_h, f);
}

void scaler::paint_row(const packed_image& src, int y, int x0, int x1, const pixel_layout& layout,
                       std::uint32_t* out, const std::uint32_t* above) const {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, columns_.dst() - 1);
    if (y < 0 || y >= rows_.dst() || x1 < x0) return;
    const scale_tap& ty = rows_.tap(y);
    if (above && y > 0 && rows_.tap(y - 1) == ty) {
        std::memcpy(out + x0, above + x0, std::size_t(x1 - x0 + 1) * 4);
        return;
    }
    const std::uint32_t* row = &src.pixels[std::size_t(ty.first) * src.width];
    if (ty.weight) {
        const std::uint32_t* b = &src.pixels[std::size_t(ty.second) * src.width];
        const int first = columns_.tap(x0).first, last = columns_.tap(x1).second;
        if (mixed_.size() < std::size_t(columns_.src())) mixed_.resize(std::size_t(columns_.src()));
        blend_rows(row + first, b + first, std::uint32_t(ty.weight), last - first + 1,
                   mixed_.data() + first);
        row = mixed_.data();
    }
    if (layout.is_packed()) {
        along_row(columns_, row, x0, x1, out);
        return;
    }
    if (unordered_.size() < std::size_t(columns_.dst()))
        unordered_.resize(std::size_t(columns_.dst()));
    along_row(columns_, row, x0, x1, unordered_.data());
    for (int x = x0; x <= x1; ++x) out[x] = convert(unordered_[std::size_t(x)], layout);
}

void scaler::scale(const packed_image& src, std::uint32_t w, std::uint32_t h, scale_filter f,
                   packed_image& out) {
    out.width = w;
    out.height = h;
    out.pixels.resize(std::size_t(w) * h);
    if (src.width == 0 || src.height == 0 || w == 0 || h == 0 ||
        src.pixels.size() < std::size_t(src.width) * src.height) {
        std::fill(out.pixels.begin(), out.pixels.end(), 0u);
        return;
    }
    prepare(int(src.width), int(src.height), int(w), int(h), f);
    const pixel_layout packed{};
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint32_t* row = &out.pixels[std::size_t(y) * w];
        paint_row(src, int(y), 0, int(w) - 1, packed, row, y > 0 ? row - w : nullptr);
    }
}

void scale(const image& src, std::uint32_t w, std::uint32_t h, scale_filter f, image& out) {
    if (src.width == w && src.height == h) {
        out = src;
        return;
    }
    packed_image from, to;
    if (src.rgb.size() >= std::size_t(src.width) * src.height * 3) pack(src, from);
    scaler s;
    s.scale(from, w, h, f, to);
    unpack(to, out);
}

}  // namespace monitor
