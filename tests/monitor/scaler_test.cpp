// The one scaler: which source pixels make each output pixel, and the pixels it paints.
#include "monitor/scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using monitor::scale_filter;

monitor::packed_image picture(std::uint32_t w, std::uint32_t h,
                              std::uint32_t (*colour)(std::uint32_t, std::uint32_t)) {
    monitor::packed_image img{w, h, std::vector<std::uint32_t>(std::size_t(w) * h)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) img.pixels[std::size_t(y) * w + x] = colour(x, y);
    return img;
}

monitor::packed_image scaled(const monitor::packed_image& src, std::uint32_t w, std::uint32_t h,
                             scale_filter f) {
    monitor::scaler s;
    monitor::packed_image out;
    s.scale(src, w, h, f, out);
    return out;
}

// How much of the output each source pixel makes, in output pixels.
std::vector<double> coverage(const monitor::scale_axis& a) {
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
        const double size = double(c[1]) / c[0];
        const std::vector<double> cover = coverage(a);
        for (int j = 0; j < c[0]; ++j)
            ASSERT_NEAR(cover[std::size_t(j)], size, 0.02)
                << c[0] << "->" << c[1] << " pixel " << j;
        // One blended output pixel at most on each edge between two source pixels.
        for (int d = 1; d < c[1]; ++d) {
            const bool twice =
                a.tap(d).weight && a.tap(d - 1).weight && a.tap(d - 1).first == a.tap(d).first;
            ASSERT_FALSE(twice) << c[0] << "->" << c[1] << " at " << d;
        }
        EXPECT_EQ(a.blends(), c[1] % c[0] != 0)
            << c[0] << "->" << c[1] << ": whole multiples are nearest";
    }
}

TEST(scale_sharp, strokes_of_one_pixel_come_out_alike_wherever_they_are) {
    // A white column at every fourth position: each keeps the same weight in the output.
    const monitor::packed_image src =
        picture(320, 1, [](std::uint32_t x, std::uint32_t) { return x % 4 == 1 ? 0xFFFFFFu : 0u; });
    const monitor::packed_image out = scaled(src, 1000, 1, scale_filter::sharp);
    std::vector<double> strokes;  // each stroke's weight in output pixels
    for (std::uint32_t x = 0; x < 1000; ++x) {
        if (!out.pixels[x]) continue;
        if (x == 0 || !out.pixels[x - 1]) strokes.push_back(0);
        strokes.back() += (out.pixels[x] & 0xFF) / 255.0;
    }
    ASSERT_EQ(strokes.size(), 80u);
    for (double w : strokes) EXPECT_NEAR(w, 3.125, 0.02) << "a stroke of another width";
}

TEST(scale_nearest, repeats_pixels_and_honours_the_surface_layout) {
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
    s.prepare(3, 2, 6, 4, scale_filter::nearest);
    std::vector<std::uint32_t> row(6, 0xDEAD);
    s.paint_row(img, 0, 1, 3, monitor::pixel_layout{0, 8, 16, 0xFF000000u}, row.data(), nullptr);
    EXPECT_EQ(row[0], 0xDEADu) << "only the columns asked for";
    EXPECT_EQ(row[1], 0xFF302010u);
    EXPECT_EQ(row[4], 0xDEADu);
}

TEST(scale_nearest, text_mode_to_640_columns_drops_each_ninth_dot_column) {
    const monitor::packed_image img =
        picture(720, 1, [](std::uint32_t x, std::uint32_t) { return x; });
    const monitor::packed_image out = scaled(img, 640, 1, scale_filter::nearest);
    for (std::uint32_t x = 0; x < 640; ++x) EXPECT_EQ(out.pixels[x], x / 8 * 9 + x % 8) << x;
}

TEST(scale_smooth, blends_neighbours_and_keeps_flat_areas_flat) {
    for (scale_filter f : {scale_filter::smooth, scale_filter::sharp}) {
        const monitor::packed_image flat =
            picture(5, 3, [](std::uint32_t, std::uint32_t) { return 0x7F3A11u; });
        for (std::uint32_t v : scaled(flat, 13, 7, f).pixels) EXPECT_EQ(v, 0x7F3A11u);
    }
    const monitor::packed_image edge =
        picture(2, 1, [](std::uint32_t x, std::uint32_t) { return x ? 0xFFFFFFu : 0u; });
    const monitor::packed_image row = scaled(edge, 8, 1, scale_filter::smooth);
    EXPECT_EQ(row.pixels.front(), 0u);
    EXPECT_EQ(row.pixels.back(), 0xFFFFFFu);
    for (int x = 1; x < 8; ++x) EXPECT_GE(row.pixels[x] & 0xFF, row.pixels[x - 1] & 0xFF) << x;
    EXPECT_GT(row.pixels[4] & 0xFF, 0u);
    EXPECT_LT(row.pixels[3] & 0xFF, 0xFFu);
}

TEST(scale_axis, a_changed_source_row_redraws_the_output_rows_made_from_it) {
    struct case_ {
        int rows, out, first, last;
        scale_filter f;
        monitor::column_span want;
    };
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
    const monitor::packed_image src =
        picture(7, 5, [](std::uint32_t x, std::uint32_t y) { return 0x3311u * x + 0x290000u * y; });
    for (scale_filter f : {scale_filter::nearest, scale_filter::sharp, scale_filter::smooth}) {
        monitor::scaler s;
        monitor::packed_image whole;
        s.scale(src, 13, 17, f, whole);
        std::vector<std::uint32_t> row(13);
        for (int y = 0; y < 17; ++y) {
            s.paint_row(src, y, 0, 12, monitor::pixel_layout{}, row.data(), nullptr);
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(whole.pixels[std::size_t(y) * 13 + std::size_t(x)], row[std::size_t(x)])
                    << int(f) << " at " << x << "," << y;
        }
    }
}

TEST(scale, an_rgb_picture_comes_out_as_the_packed_one_does) {
    monitor::image rgb{4, 2, {}};
    for (int i = 0; i < 8; ++i) rgb.rgb.insert(rgb.rgb.end(), {std::uint8_t(i * 30), 7, 200});
    monitor::image out;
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
