// Scaling a picture into a box of another size, a row and a span of columns at a time:
// nearest-neighbour or bilinear, into any 32-bit pixel layout. The window draws its box
// with it (only where the picture changed, so it also says which box pixels each picture
// pixel reaches) and the GIF recorder its frames. Pure, like the rest of the monitor.
#pragma once

#include <cstdint>
#include <vector>

#include "monitor/live_raster.h"
#include "monitor/raster.h"

namespace monitor {

// Where the 8-bit lanes of a target pixel go: r << r_shift | g << g_shift | b << b_shift,
// each shift a multiple of 8, plus bits set in every pixel (e.g. an opaque alpha).
struct pixel_layout {
    int r_shift = 16, g_shift = 8, b_shift = 0;
    std::uint32_t fixed_bits = 0;
};

// Linear: the two source pixels around the centre of destination pixel d and the
// weight of the second, out of 256.
struct linear_tap {
    int first, second, weight;
};

// One axis of the box: the source pixels each box pixel is made from, and back, the box
// pixels each source pixel goes into.
struct axis_taps {
    int src = 0, dst = 0;
    bool smooth = false;
    std::vector<int> nearest;        // per box pixel
    std::vector<linear_tap> linear;  // per box pixel, when smooth
    std::vector<int> lo,
        hi;  // per source pixel: the first box pixel at or after it, the last up to it

    // Works the taps out anew when a size or the sampling changed.
    void prepare(int src_size, int dst_size, bool smooth_taps);

    // The box pixels made from source pixels first..last (none when last < first).
    column_span box_pixels(int first, int last) const {
        if (last < first) return {};
        const int a = lo[std::size_t(first)], b = hi[std::size_t(last)];
        return a <= b ? column_span{a, b} : column_span{};
    }
};

// A picture drawn into a box: a row at a time, only over the columns asked for, in the
// target's pixel layout.
class scaler {
public:
    void prepare(const packed_image& f, int box_w, int box_h, bool smooth) {
        columns_.prepare(int(f.width), box_w, smooth);
        rows_.prepare(int(f.height), box_h, smooth);
    }
    const axis_taps& columns() const { return columns_; }
    const axis_taps& rows() const { return rows_; }

    // Box row y over columns x0..x1. `above` is box row y - 1 when it was drawn just
    // before over at least these columns; a row that repeats it is copied.
    void paint_row(const packed_image& f, int y, int x0, int x1, const pixel_layout& l,
                   std::uint32_t* out, const std::uint32_t* above) const;

private:
    template <bool identity>
    void smooth_row(const packed_image& f, int y, int x0, int x1, const pixel_layout& l,
                    std::uint32_t* out) const;

    axis_taps columns_, rows_;
};

}  // namespace monitor
