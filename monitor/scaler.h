// Scaling a picture to another size, a row and a span of columns at a time, into any
// 32-bit pixel layout: the one scaler that the window, the recordings and the screenshots
// share. The window draws its box with it only where the picture changed, so it also says
// which output pixels each source pixel reaches. Pure, like the rest of the monitor.
//
// Each axis is scaled on its own. An output pixel is made from at most two neighbouring
// source pixels on each axis, with the weight of the second out of 256, so a pixel of the
// output blends at most four source pixels. Three ways to choose them:
//   - nearest: the source pixel under the output pixel's top left corner. From 720 text
//     columns down to 640 this leaves out the ninth, mostly blank, dot column of each cell,
//     where sampling at pixel centres would cut through the glyphs. Adds no colour, which
//     a GIF's palette needs.
//   - sharp: each output pixel takes the source pixels under it in proportion to how
//     much of it they cover. Every source pixel comes out the same size (to a fraction of
//     an output pixel), strokes of one width stay of one width, and only an output pixel
//     that straddles an edge between two source pixels is a blend. The same as blowing the
//     picture up by a large whole multiple with nearest and then going linearly down to
//     the size, which is how the window does it on a GPU. A whole multiple is nearest.
//   - smooth: linear (bilinear) all the way, sampled at pixel centres.
// Shrinking (fewer output pixels than source ones) makes sharp the same as smooth.
#pragma once

#include <cstdint>
#include <vector>

#include "monitor/live_raster.h"
#include "monitor/raster.h"

namespace monitor {

enum class scale_filter { nearest, sharp, smooth };

// The output pixel `d` of an axis: made from source pixels `first` and `second` (equal
// when there is nothing to blend), `weight` of 256 parts the second.
struct scale_tap {
    std::int32_t first = 0, second = 0, weight = 0;
    bool operator==(const scale_tap&) const = default;
};

// One axis of a scaling, from `src` pixels to `dst`.
class scale_axis {
public:
    // Cheap when nothing changed since the last call.
    void prepare(int src_size, int dst_size, scale_filter f);

    int src() const { return src_; }
    int dst() const { return dst_; }
    scale_filter filter() const { return filter_; }
    const scale_tap& tap(int d) const { return taps_[std::size_t(d)]; }
    // Whether any output pixel blends two source pixels.
    bool blends() const { return blends_; }

    // The output pixels made (wholly or in part) from source pixels first..last: what to
    // draw again when those change. Empty when last < first or none are.
    column_span output_span(int first, int last) const;
    // The first output pixel made (wholly or in part) from source pixel i or any after it.
    int first_output_from(int i) const { return lo_[std::size_t(i)]; }

private:
    int src_ = 0, dst_ = 0;
    scale_filter filter_ = scale_filter::nearest;
    bool blends_ = false;
    std::vector<scale_tap> taps_;   // per output pixel
    std::vector<std::int32_t> lo_;  // per source pixel: the first output pixel at or after it
    std::vector<std::int32_t> hi_;  // and the last one up to it
};

// How a window surface lays out a pixel: each 8-bit colour at its shift (a multiple of 8),
// with `fixed_bits` set (an opaque alpha channel, say). The default is 0x00RRGGBB, the
// packed_image layout.
struct pixel_layout {
    int r_shift = 16, g_shift = 8, b_shift = 0;
    std::uint32_t fixed_bits = 0;
    bool is_packed() const { return r_shift == 16 && g_shift == 8 && b_shift == 0 && !fixed_bits; }
};

// Both axes, and the drawing. Keeps its taps between pictures of the same sizes.
class scaler {
public:
    void prepare(int src_w, int src_h, int dst_w, int dst_h, scale_filter f);
    const scale_axis& columns() const { return columns_; }
    const scale_axis& rows() const { return rows_; }

    // Output row y over columns x0..x1 of a picture of the prepared source size, into
    // out[x0..x1]. `above` is output row y - 1 when it was painted from the same picture
    // over at least these columns (or null): a row made from the same source rows is
    // copied from it. A row between two source rows first blends the two, once per source
    // pixel the columns use (eight at a time); then, along the row, each run of one colour
    // is filled in one go and only the output pixels on an edge between two colours are
    // blended.
    void paint_row(const packed_image& src, int y, int x0, int x1, const pixel_layout& layout,
                   std::uint32_t* out, const std::uint32_t* above) const;

    // A whole picture at w x h, in packed_image's own layout.
    void scale(const packed_image& src, std::uint32_t w, std::uint32_t h, scale_filter f,
               packed_image& out);

private:
    scale_axis columns_, rows_;
    // paint_row's two rows blended, and its row before it takes the layout's order: one
    // thread at a time.
    mutable std::vector<std::uint32_t> mixed_, unordered_;
};

// The same for RGB pictures (the screenshots' kind). A picture already at w x h is copied.
void scale(const image& src, std::uint32_t w, std::uint32_t h, scale_filter f, image& out);

}  // namespace monitor
