// The one scaler: which source pixels make each output pixel, and the pixels it paints.
#include "monitor/scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using monitor::scale_filter;

// `colour` is a plain function pointer, so the lambdas passed in can't capture anything; each
// pixel must follow from its x and y alone.
monitor::packed_image picture(std::uint32_t w, std::uint32_t h,
                              std::uint32_t (*colour)(std::uint32_t, std::uint32_t)) {
    // Rows lie end to end without padding, so pixel (x, y) is at y * w + x. The checks below index
    // their pictures the same way.
    monitor::packed_image img{w, h, std::vector<std::uint32_t>(std::size_t(w) * h)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) img.pixels[std::size_t(y) * w + x] = colour(x, y);
    return img;
}

// Each call uses a fresh scaler, so nothing prepared for an earlier size or filter can affect the
// result.
monitor::packed_image scaled(const monitor::packed_image& src, std::uint32_t w, std::uint32_t h,
                             scale_filter f) {
    monitor::scaler s;
    monitor::packed_image out;
    s.scale(src, w, h, f, out);
    return out;
}

// How much of the output each source pixel makes, in output pixels.
std::vector<double> coverage(const monitor::scale_axis& a) {
    // Every output pixel hands out a total of exactly 1, split between its two source pixels: a
    // weight of 64 gives 0.75 to `first` and 0.25 to `second`. The entries therefore add up to
    // a.dst(), and an even scaling gives each one dst / src. The axis must be prepared first.
    std::vector<double> c(std::size_t(a.src()));
    for (int d = 0; d < a.dst(); ++d) {
        const monitor::scale_tap t = a.tap(d);
        c[std::size_t(t.first)] += (256 - t.weight) / 256.0;
        c[std::size_t(t.second)] += t.weight / 256.0;
    }
    return c;
}

TEST(scale_sharp, every_source_pixel_is_the_same_size_and_only_edges_blend) {
    const int cases[][2] = {
        {200, 960}, {320, 1280}, {200, 480}, {320, 720}, {400, 540},
        {400, 720}, {720, 1280}, {720, 960}, {200, 399}, {320, 1000},
    };
    for (const auto& c : cases) {
        monitor::scale_axis a;
        a.prepare(c[0], c[1], scale_filter::sharp);
        // 200 to 960 makes 4.8 output pixels of each source pixel. Weights move in steps of 1/256,
        // so the 0.02 allowed below is about five steps, enough for rounding at a pixel's two
        // edges but not for a pixel that is visibly wider.
        const double size = double(c[1]) / c[0];
        const std::vector<double> cover = coverage(a);
        for (int j = 0; j < c[0]; ++j)
            ASSERT_NEAR(cover[std::size_t(j)], size, 0.02)
                << c[0] << "->" << c[1] << " pixel " << j;
        // One blended output pixel at most on each edge between two source pixels.
        for (int d = 1; d < c[1]; ++d) {
            // Two blended neighbours with the same `first` would spread one edge over two output
            // pixels. Neighbours with different `first` values belong to different edges and are
            // allowed, which matters at small scales such as 400 to 540.
            const bool twice =
                a.tap(d).weight && a.tap(d - 1).weight && a.tap(d - 1).first == a.tap(d).first;
            ASSERT_FALSE(twice) << c[0] << "->" << c[1] << " at " << d;
        }
        // Of the sizes listed only 320 to 1280 divides evenly, so it is the one case where
        // blends() must be false.
        EXPECT_EQ(a.blends(), c[1] % c[0] != 0)
            << c[0] << "->" << c[1] << ": whole multiples are nearest";
    }
}

TEST(scale_sharp, strokes_of_one_pixel_come_out_alike_wherever_they_are) {
    // A white column at every fourth position: each keeps the same weight in the output.
    const monitor::packed_image src =
        picture(320, 1, [](std::uint32_t x, std::uint32_t) { return x % 4 == 1 ? 0xFFFFFFu : 0u; });
    // 1000 / 320 is 3.125 output pixels a column, so a stroke can't be a whole number of pixels
    // wide; its partly lit edge pixels have to make up the remainder.
    const monitor::packed_image out = scaled(src, 1000, 1, scale_filter::sharp);
    std::vector<double> strokes;  // each stroke's weight in output pixels
    for (std::uint32_t x = 0; x < 1000; ++x) {
        // A run of non-black output pixels is one stroke. The three black source columns between
        // strokes are over nine output pixels wide, so neighbouring strokes stay apart.
        if (!out.pixels[x]) continue;
        // The x == 0 test comes first because x is unsigned and x - 1 would wrap. Pushing at the
        // start of a run also ensures that strokes.back() exists on the next line.
        if (x == 0 || !out.pixels[x - 1]) strokes.push_back(0);
        // Blends of black and white are grey, so the low byte alone tells how much white a pixel
        // holds.
        strokes.back() += (out.pixels[x] & 0xFF) / 255.0;
    }
    // 320 columns with one white in four make 80 strokes. Stopping here on another count keeps the
    // width check from running on merged or missing strokes.
    ASSERT_EQ(strokes.size(), 80u);
    for (double w : strokes) EXPECT_NEAR(w, 3.125, 0.02) << "a stroke of another width";
}

TEST(scale_nearest, repeats_pixels_and_honours_the_surface_layout) {
    // The factor runs from 1 to 6, so all six pixels differ, and the largest, 0x60C120, still fits
    // in 24 bits.
    const monitor::packed_image img =
        picture(3, 2, [](std::uint32_t x, std::uint32_t y) { return 0x102030u * (1 + x + 3 * y); });
    const monitor::packed_image out = scaled(img, 6, 4, scale_filter::nearest);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(out.pixels[std::size_t(y) * 6 + x],
                      (0x102030u * (1 + x / 2 + 3 * (y / 2))) & 0xFFFFFF)
                << x << "," << y;

    // Blue in the low byte... or red: whatever the window's format says, plus fixed bits.
    monitor::scaler s;
    // paint_row works from the taps that prepare sets up, so the sizes and filter have to be given
    // first when scale() isn't used.
    s.prepare(3, 2, 6, 4, scale_filter::nearest);
    std::vector<std::uint32_t> row(6, 0xDEAD);
    s.paint_row(img, 0, 1, 3, monitor::pixel_layout{0, 8, 16, 0xFF000000u}, row.data(), nullptr);
    EXPECT_EQ(row[0], 0xDEADu) << "only the columns asked for";
    // Output column 1 shows source pixel 0, 0x102030. With red at bit 0, green at 8 and blue at 16
    // it becomes 0x302010, and the fixed bits add the top 0xFF.
    EXPECT_EQ(row[1], 0xFF302010u);
    // The last column passed, 3, is inclusive, so column 4 is the first that must keep its old
    // value.
    EXPECT_EQ(row[4], 0xDEADu);
}

TEST(scale_nearest, text_mode_to_640_columns_drops_each_ninth_dot_column) {
    // Each pixel's value is its own column number, so the output tells directly which source
    // column was taken.
    const monitor::packed_image img =
        picture(720, 1, [](std::uint32_t x, std::uint32_t) { return x; });
    const monitor::packed_image out = scaled(img, 640, 1, scale_filter::nearest);
    // Eight output pixels stand for nine source columns: x = 7 takes column 7 and x = 8 takes
    // column 9, so column 8 is skipped. The last, x = 639, takes 718.
    for (std::uint32_t x = 0; x < 640; ++x) EXPECT_EQ(out.pixels[x], x / 8 * 9 + x % 8) << x;
}

TEST(scale_smooth, blends_neighbours_and_keeps_flat_areas_flat) {
    for (scale_filter f : {scale_filter::smooth, scale_filter::sharp}) {
        const monitor::packed_image flat =
            picture(5, 3, [](std::uint32_t, std::uint32_t) { return 0x7F3A11u; });
        // Mixing a value with itself must give it back exactly, without rounding loss. The three
        // lanes differ, so a carry from one into another would show as well.
        for (std::uint32_t v : scaled(flat, 13, 7, f).pixels) EXPECT_EQ(v, 0x7F3A11u);
    }
    const monitor::packed_image edge =
        picture(2, 1, [](std::uint32_t x, std::uint32_t) { return x ? 0xFFFFFFu : 0u; });
    const monitor::packed_image row = scaled(edge, 8, 1, scale_filter::smooth);
    EXPECT_EQ(row.pixels.front(), 0u);
    EXPECT_EQ(row.pixels.back(), 0xFFFFFFu);
    for (int x = 1; x < 8; ++x) EXPECT_GE(row.pixels[x] & 0xFF, row.pixels[x - 1] & 0xFF) << x;
    // With the rise known to be steady, these two place it: black has ended by pixel 4, and white
    // isn't reached by pixel 3.
    EXPECT_GT(row.pixels[4] & 0xFF, 0u);
    EXPECT_LT(row.pixels[3] & 0xFF, 0xFFu);
}

TEST(scale_axis, a_changed_source_row_redraws_the_output_rows_made_from_it) {
    // All spans are inclusive at both ends: `first` to `last` are the changed source rows, `want`
    // the output rows to redraw. An empty span has its last below its first, as in {0, -1}.
    struct case_ {
        int rows, out, first, last;
        scale_filter f;
        monitor::column_span want;
    };
    // From 200 to 480 a source row is 2.4 output rows, so row 100 runs from 240 to 242.4 and
    // touches 240 to 242. Under the sharp filter row 1 runs from 2.4 to 4.8, sharing output row 2
    // with row 0 and row 4 with row 2.
    const case_ cases[] = {
        {200, 400, 10, 10, scale_filter::nearest, {20, 21}},
        {200, 480, 0, 199, scale_filter::nearest, {0, 479}},
        {400, 480, 399, 399, scale_filter::nearest, {479, 479}},
        {200, 480, 100, 100, scale_filter::nearest, {240, 242}},
        {200, 400, 10, 10, scale_filter::smooth, {19, 22}},  // both neighbours blend it in
        {200, 400, 0, 0, scale_filter::smooth, {0, 2}},
        {200, 480, 100, 100, scale_filter::sharp, {240, 242}},  // 2.4 rows, blends at both ends
        {200, 480, 1, 1, scale_filter::sharp, {2, 4}},
        {200, 400, 5, 4, scale_filter::nearest, {0, -1}},  // nothing changed
    };
    for (const case_& c : cases) {
        monitor::scale_axis a;
        a.prepare(c.rows, c.out, c.f);
        const monitor::column_span s = a.output_span(c.first, c.last);
        EXPECT_EQ(s.first, c.want.first) << c.rows << "->" << c.out << " row " << c.first;
        EXPECT_EQ(s.last, c.want.last) << c.rows << "->" << c.out << " row " << c.first;
    }
}

TEST(scale, rows_copied_from_the_row_above_are_what_painting_them_gives) {
    // Every source row and column has its own colour, so a row wrongly copied from its neighbour
    // can't pass unnoticed.
    const monitor::packed_image src =
        picture(7, 5, [](std::uint32_t x, std::uint32_t y) { return 0x3311u * x + 0x290000u * y; });
    for (scale_filter f : {scale_filter::nearest, scale_filter::sharp, scale_filter::smooth}) {
        monitor::scaler s;
        monitor::packed_image whole;
        s.scale(src, 13, 17, f, whole);
        std::vector<std::uint32_t> row(13);
        for (int y = 0; y < 17; ++y) {
            // scale() left the scaler prepared, so rows can be painted straight away. The null
            // last argument offers no row above, which forces each row to be made from the source.
            // The default layout has to match the packed format for the two to compare equal.
            s.paint_row(src, y, 0, 12, monitor::pixel_layout{}, row.data(), nullptr);
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(whole.pixels[std::size_t(y) * 13 + std::size_t(x)], row[std::size_t(x)])
                    << int(f) << " at " << x << "," << y;
        }
    }
}

// The scaling written out pixel by pixel from the taps, as the scaler's header defines it:
// each output pixel from at most two source pixels a row, each 8-bit lane blended on its
// own, (a * (256 - w) + b * w) >> 8, first between the two rows, then along the row.
std::uint32_t reference_blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    std::uint32_t out = 0;
    // A lane's sum is at most 255 * 256, so after the shift it fits its eight bits again. The
    // shift rounds down: 0 and 255 at weight 128 give 127.
    for (int lane = 0; lane < 32; lane += 8)
        out |= (((a >> lane & 0xFF) * (256 - w) + (b >> lane & 0xFF) * w) >> 8) << lane;
    return out;
}

std::uint32_t reference_pixel(const monitor::scaler& s, const monitor::packed_image& src, int x,
                              int y, const monitor::pixel_layout& l) {
    const monitor::scale_tap tx = s.columns().tap(x), ty = s.rows().tap(y);
    // Both source columns are blended between the rows before they are mixed along the row. Since
    // each blend rounds down, the other order could differ by a step.
    const auto between_rows = [&](int column) {
        const std::uint32_t a = src.pixels[std::size_t(ty.first) * src.width + std::size_t(column)];
        const std::uint32_t b =
            src.pixels[std::size_t(ty.second) * src.width + std::size_t(column)];
        return ty.weight ? reference_blend(a, b, std::uint32_t(ty.weight)) : a;
    };
    const std::uint32_t v = tx.weight
                                ? reference_blend(between_rows(tx.first), between_rows(tx.second),
                                                  std::uint32_t(tx.weight))
                                : between_rows(tx.first);
    // Shifts bind tighter than |, so each channel is moved to its place before the parts are
    // joined.
    return (v >> 16 & 0xFF) << l.r_shift | (v >> 8 & 0xFF) << l.g_shift | (v & 0xFF) << l.b_shift |
           l.fixed_bits;
}

// Pictures the way the monitor makes them: flat areas, strokes and edges of every width,
// lone pixels, and noise.
monitor::packed_image test_picture(std::uint32_t w, std::uint32_t h, std::mt19937& random) {
    monitor::packed_image img{w, h, std::vector<std::uint32_t>(std::size_t(w) * h)};
    const std::uint32_t colours[] = {0x000000, 0xAAAAAA, 0x5555FF, 0xFF00FF, 0xFFFFFF, 0x123456};
    for (std::uint32_t y = 0; y < h; ++y) {
        // The y > 0 test guards the read of the row above. A row marked as the same takes that
        // row's pixels even when it is also noisy.
        const bool noisy = random() % 5 == 0, same_as_above = y > 0 && random() % 3 == 0;
        // The inner loop advances x, and a run is at least 1 long, so the outer loop always ends.
        for (std::uint32_t x = 0; x < w;) {
            const std::uint32_t run = noisy ? 1 : 1 + random() % 12;
            const std::uint32_t c =
                noisy ? std::uint32_t(random()) & 0xFFFFFF : colours[random() % 6];
            for (std::uint32_t i = 0; i < run && x < w; ++i, ++x)
                img.pixels[std::size_t(y) * w + x] =
                    same_as_above ? img.pixels[std::size_t(y - 1) * w + x] : c;
        }
    }
    return img;
}

// paint_row against the pixel-by-pixel scaling, for every filter and scale factors from
// shrinking by half to four times and more, the window's sizes among them; whole rows and parts of
// rows, the window's own layout and another with fixed bits.
TEST(scale, paint_row_is_the_scaling_pixel_by_pixel_at_every_scale) {
    // A fixed seed repeats the same pictures, sizes and column ranges on each run, so a failure
    // can be reproduced.
    std::mt19937 random(2024);
    const std::pair<int, int> sources[] = {{320, 200}, {720, 400}, {37, 11}};
    const monitor::pixel_layout layouts[] = {{}, {0, 8, 16, 0xFF000000u}};
    for (const auto& [sw, sh] : sources) {
        const monitor::packed_image src =
            test_picture(std::uint32_t(sw), std::uint32_t(sh), random);
        std::vector<std::pair<int, int>> sizes = {{640, 480}, {1280, 960}, {960, 720},
                                                  {800, 600}, {sw, sh},    {2 * sw, 2 * sh}};
        // Widths run from half the source to just under two and a half times it: 160 to 799 for
        // 320.
        for (int i = 0; i < 8; ++i)
            sizes.push_back({sw / 2 + int(random() % std::uint32_t(2 * sw)),
                             sh / 2 + int(random() % std::uint32_t(2 * sh))});
        for (const auto& [dw, dh] : sizes)
            for (scale_filter f :
                 {scale_filter::nearest, scale_filter::sharp, scale_filter::smooth}) {
                monitor::scaler s;
                s.prepare(sw, sh, dw, dh, f);
                const monitor::pixel_layout& l = layouts[random() % 2];
                std::vector<std::uint32_t> row(std::size_t(dw), 0), want(std::size_t(dw), 0),
                    above(std::size_t(dw), 0);
                for (int y = 0; y < dh; ++y) {
                    for (int x = 0; x < dw; ++x)
                        want[std::size_t(x)] = reference_pixel(s, src, x, y, l);
                    const bool whole = random() % 2;
                    const int x0 = whole ? 0 : int(random() % std::uint32_t(dw));
                    // dw - x0 is at least 1, so the remainder is defined and x1 stays within the
                    // row.
                    const int x1 = whole ? dw - 1 : x0 + int(random() % std::uint32_t(dw - x0));
                    std::fill(row.begin(), row.end(), 0xDEADBEEFu);
                    // Made afresh, and (where the row above holds the same) from the row above.
                    // Made afresh, in pieces (as a window's box row of several runs), and (where
                    // the row above holds the same) from the row above.
                    for (int pass = 0; pass < (y > 0 ? 3 : 2); ++pass) {
                        // `above` is offered for every row after the first, even where the two
                        // rows differ, so paint_row has to work out for itself when copying is
                        // right.
                        const std::uint32_t* from = pass == 2 ? above.data() : nullptr;
                        if (pass == 1) {
                            // Columns 10 to 40 split into 10-20, 21-30 and 31-40. A range of one
                            // or two columns leaves some pieces with their end before their start,
                            // and those must paint nothing.
                            const int m1 = x0 + (x1 - x0) / 3, m2 = x0 + 2 * (x1 - x0) / 3;
                            for (const auto& [a, b] :
                                 {std::pair{x0, m1}, {m1 + 1, m2}, {m2 + 1, x1}})
                                s.paint_row(src, y, a, b, l, row.data(), nullptr);
                        } else {
                            s.paint_row(src, y, x0, x1, l, row.data(), from);
                        }
                        for (int x = 0; x < dw; ++x)
                            ASSERT_EQ(row[std::size_t(x)],
                                      x < x0 || x > x1 ? 0xDEADBEEFu : want[std::size_t(x)])
                                << sw << "x" << sh << " -> " << dw << "x" << dh << " filter "
                                << int(f) << " at " << x << "," << y << " (columns " << x0 << "-"
                                << x1
                                << (pass == 1 ? ", in pieces)"
                                    : from    ? ", the row above given)"
                                              : ")");
                    }
                    // `want` covers the full width whatever columns were painted, so it can serve
                    // as the row above next time. The swapped-in buffer is refilled completely
                    // before it is read.
                    above.swap(want);
                }
            }
    }
}

TEST(scale, an_rgb_picture_comes_out_as_the_packed_one_does) {
    monitor::image rgb{4, 2, {}};
    // Only red varies, while green and blue hold different constants, so swapped channels would
    // show.
    for (int i = 0; i < 8; ++i) rgb.rgb.insert(rgb.rgb.end(), {std::uint8_t(i * 30), 7, 200});
    monitor::image out;
    // Both directions scale by 2.5, so the sharp filter has edges to blend and the comparison
    // covers more than repeated pixels.
    monitor::scale(rgb, 10, 5, scale_filter::sharp, out);
    monitor::packed_image packed, want;
    monitor::pack(rgb, packed);
    monitor::scaler s;
    s.scale(packed, 10, 5, scale_filter::sharp, want);
    monitor::image unpacked;
    monitor::unpack(want, unpacked);
    EXPECT_EQ(out.width, 10u);
    EXPECT_EQ(out.height, 5u);
    EXPECT_EQ(out.rgb, unpacked.rgb);
}

}  // namespace
