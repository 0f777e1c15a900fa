// Scaling into a box: nearest and smooth, the target's pixel layout, and which box rows a
// changed picture row reaches.
#include "monitor/scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

monitor::image picture(std::uint32_t w, std::uint32_t h,
                       std::uint32_t (*colour)(std::uint32_t, std::uint32_t)) {
    monitor::image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t c = colour(x, y);
            std::uint8_t* p = &img.rgb[3 * (std::size_t(y) * w + x)];
            p[0] = std::uint8_t(c >> 16);
            p[1] = std::uint8_t(c >> 8);
            p[2] = std::uint8_t(c);
        }
    return img;
}

constexpr monitor::pixel_layout xrgb{};

// Rows [row_begin, row_end) of a box_w x box_h picture of `img`, each row after the first
// allowed to repeat the one above, as the window draws them.
void scale(const monitor::image& img, int box_w, int box_h, int row_begin, int row_end, bool smooth,
           const monitor::pixel_layout& layout, std::uint32_t* dst, int pitch) {
    monitor::packed_image p;
    monitor::pack(img, p);
    monitor::scaler s;
    s.prepare(p, box_w, box_h, smooth);
    for (int y = row_begin; y < row_end; ++y) {
        std::uint32_t* out = dst + std::ptrdiff_t(y) * pitch;
        s.paint_row(p, y, 0, box_w - 1, layout, out, y > row_begin ? out - pitch : nullptr);
    }
}

TEST(scaler, nearest_repeats_pixels_and_honours_the_surface_layout) {
    const monitor::image img =
        picture(3, 2, [](std::uint32_t x, std::uint32_t y) { return 0x102030u * (1 + x + 3 * y); });
    std::vector<std::uint32_t> out(6 * 4);
    scale(img, 6, 4, 0, 4, false, xrgb, out.data(), 6);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(out[y * 6 + x], (0x102030u * (1 + x / 2 + 3 * (y / 2))) & 0xFFFFFF)
                << x << "," << y;

    // Blue in the low byte... or red: whatever the window's format says, plus fixed bits.
    const monitor::pixel_layout abgr{0, 8, 16, 0xFF000000u};
    scale(img, 6, 4, 0, 1, false, abgr, out.data(), 6);
    EXPECT_EQ(out[0], 0xFF302010u);
}

TEST(scaler, text_mode_to_640_columns_drops_each_ninth_dot_column) {
    const monitor::image img = picture(720, 1, [](std::uint32_t x, std::uint32_t) { return x; });
    std::vector<std::uint32_t> out(640);
    scale(img, 640, 1, 0, 1, false, xrgb, out.data(), 640);
    for (std::uint32_t x = 0; x < 640; ++x) EXPECT_EQ(out[x], x / 8 * 9 + x % 8) << x;
}

TEST(scaler, smooth_blends_neighbours_and_keeps_flat_areas_flat) {
    const monitor::image flat =
        picture(5, 3, [](std::uint32_t, std::uint32_t) { return 0x7F3A11u; });
    std::vector<std::uint32_t> out(13 * 7);
    scale(flat, 13, 7, 0, 7, true, xrgb, out.data(), 13);
    for (std::uint32_t v : out) EXPECT_EQ(v, 0x7F3A11u);

    const monitor::image edge =
        picture(2, 1, [](std::uint32_t x, std::uint32_t) { return x ? 0xFFFFFFu : 0u; });
    std::vector<std::uint32_t> row(8);
    scale(edge, 8, 1, 0, 1, true, xrgb, row.data(), 8);
    EXPECT_EQ(row.front(), 0u);
    EXPECT_EQ(row.back(), 0xFFFFFFu);
    for (int x = 1; x < 8; ++x) EXPECT_GE(row[x] & 0xFF, row[x - 1] & 0xFF) << x;
    EXPECT_GT(row[4] & 0xFF, 0u);
    EXPECT_LT(row[3] & 0xFF, 0xFFu);
}

TEST(scaler, writes_only_the_rows_asked_for) {
    const monitor::image img = picture(4, 4, [](std::uint32_t, std::uint32_t y) { return y + 1; });
    for (bool smooth : {false, true}) {
        std::vector<std::uint32_t> out(8 * 8, 0xDEAD);
        scale(img, 8, 8, 2, 5, smooth, xrgb, out.data(), 8);
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(out[y * 8 + 3] == 0xDEAD, y < 2 || y >= 5) << y << (smooth ? " smooth" : "");
    }
}

TEST(scaler_rows, a_changed_frame_row_redraws_the_box_rows_made_from_it) {
    struct case_ {
        int rows, box_h, first, last;
        bool smooth;
        monitor::column_span want;
    };
    const case_ cases[] = {
        {200, 400, 10, 10, false, {20, 21}},
        {200, 480, 0, 199, false, {0, 479}},
        {400, 480, 399, 399, false, {479, 479}},
        {200, 480, 100, 100, false, {240, 242}},
        {200, 400, 10, 10, true, {19, 22}},  // both neighbours blend it in
        {200, 400, 0, 0, true, {0, 2}},
        {200, 400, 5, 4, false, {0, -1}},  // nothing changed
    };
    for (const case_& c : cases) {
        monitor::scaler sc;
        sc.prepare(monitor::packed_image{1, std::uint32_t(c.rows), {}}, 1, c.box_h, c.smooth);
        const monitor::column_span s = sc.rows().box_pixels(c.first, c.last);
        EXPECT_EQ(s.first, c.want.first) << c.first << (c.smooth ? " smooth" : "");
        EXPECT_EQ(s.last, c.want.last) << c.first << (c.smooth ? " smooth" : "");
    }
}

}  // namespace
