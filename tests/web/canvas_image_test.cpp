// The canvas's RGBA copy of the monitor's picture, and the box it redraws.
#include "web/canvas_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using monitor::packed_image;
using monitor::row_change;

// Feeds packed 0xRRGGBB pictures to a canvas_image, each with one changed-run entry per row, and
// checks both results of update(): the RGBA bytes the canvas keeps and the box it returns. Most
// pictures are one flat colour, so a converted pixel can be told from one that kept its earlier
// bytes. Where a test is about partial changes, a first update() sets the size and the starting
// bytes, and a second one is judged.
packed_image picture(std::uint32_t w, std::uint32_t h, std::uint32_t colour) {
    return {w, h, std::vector<std::uint32_t>(std::size_t(w) * h, colour)};
}

// The RGBA bytes of pixel (x, y).
std::vector<int> at(const web::canvas_image& c, std::uint32_t x, std::uint32_t y) {
    // Rows follow each other without padding, four bytes a pixel: at width 4, pixel (1, 1) starts
    // at byte 4 * (1 * 4 + 1) = 20. Nothing is range-checked, so x and y must lie inside the
    // current picture.
    const std::size_t i = 4 * (std::size_t(y) * c.width() + x);
    return {c.rgba()[i], c.rgba()[i + 1], c.rgba()[i + 2], c.rgba()[i + 3]};
}

std::vector<row_change> changes(std::size_t rows) { return std::vector<row_change>(rows); }

TEST(canvas_image, the_first_picture_is_converted_whole_red_first_and_opaque) {
    web::canvas_image c;
    packed_image p = picture(4, 3, 0x112233);
    // Index 5 in a picture 4 wide is pixel (1, 1).
    p.pixels[5] = 0xA0B0C0;
    EXPECT_EQ(c.update(p, changes(3)), (web::box{0, 0, 4, 3}));
    ASSERT_EQ(c.rgba().size(), 4u * 3 * 4);
    EXPECT_EQ(at(c, 0, 0), (std::vector<int>{0x11, 0x22, 0x33, 0xFF}));
    EXPECT_EQ(at(c, 1, 1), (std::vector<int>{0xA0, 0xB0, 0xC0, 0xFF}));
}

TEST(canvas_image, only_the_changed_runs_are_converted_and_boxed) {
    web::canvas_image c;
    packed_image p = picture(10, 6, 0x000000);
    c.update(p, changes(6));

    // Everything turns white, but only two runs on two rows are said to have changed.
    p.pixels.assign(p.pixels.size(), 0xFFFFFF);
    std::vector<row_change> changed = changes(6);
    changed[1].add({2, 3});
    changed[4].add({7, 8});
    changed[4].add({0, 0});
    // A box is x, y, width, height, while runs include both ends: columns 0 to 8 give width 9,
    // rows 1 to 4 give height 4.
    EXPECT_EQ(c.update(p, changed), (web::box{0, 1, 9, 4}));
    EXPECT_EQ(at(c, 2, 1), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(at(c, 3, 1), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(at(c, 0, 4), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(at(c, 8, 4), (std::vector<int>{255, 255, 255, 255}));
    // Untouched: beside the runs, between them, and on the rows without changes.
    for (auto [x, y] : {std::pair{1, 1}, {4, 1}, {1, 4}, {6, 4}, {9, 4}, {5, 2}, {0, 0}})
        EXPECT_EQ(at(c, std::uint32_t(x), std::uint32_t(y)), (std::vector<int>{0, 0, 0, 255}))
            << x << "," << y;

    // The picture is still white where the canvas is black, so an empty box here shows that
    // update() goes by the reported runs and does not compare pixels.
    EXPECT_TRUE(c.update(p, changes(6)).empty()) << "nothing changed, nothing to draw";
}

TEST(canvas_image, a_new_size_is_converted_whole) {
    web::canvas_image c;
    c.update(picture(320, 200, 0x000000), changes(200));
    std::vector<row_change> changed = changes(400);
    changed[10].add({5, 6});  // the mode switched: this says nothing about the rest
    EXPECT_EQ(c.update(picture(720, 400, 0x0000AA), changed), (web::box{0, 0, 720, 400}));
    EXPECT_EQ(c.width(), 720u);
    EXPECT_EQ(at(c, 719, 399), (std::vector<int>{0, 0, 0xAA, 255}));
}

TEST(canvas_image, runs_past_the_edge_or_rows_past_the_bottom_are_cut_off) {
    web::canvas_image c;
    packed_image p = picture(8, 2, 0);
    c.update(p, changes(2));
    p.pixels.assign(p.pixels.size(), 0x010203);
    std::vector<row_change> changed = changes(5);
    changed[0].add({6, 40});
    changed[3].add({0, 7});
    // The run 6 to 40 is cut to columns 6 and 7, and row 3 does not exist in a picture 2 high, so
    // it must not stretch the box.
    EXPECT_EQ(c.update(p, changed), (web::box{6, 0, 2, 1}));
    EXPECT_EQ(at(c, 7, 0), (std::vector<int>{1, 2, 3, 255}));
}

}  // namespace
