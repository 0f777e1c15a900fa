// The asset block as the program finds it in memory: the palette entries the scene
// shows, and for each image the colours it uses and where its pixels lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "intro/assets.h"
#include "platform/pc.h"

namespace {

// Offsets count from the start of the block, so the tests can check palette and pixel bytes by
// their place in the layout.
std::uint8_t block_byte(std::uint16_t offset) {
    return pc::far_read8(pc::far_add(intro::asset_block, offset));
}

struct image_case {
    const char* name;
    pc::far_ptr (*image)();
    std::int16_t width, height;
    std::set<int> colours;                         // exactly the non-zero indices it uses
    int first_col, last_col, first_row, last_row;  // the box of its non-zero pixels
};

// Both ends are included. The set is passed by value, so the extra indices are merged into a copy:
// span(218, 223, {47}) gives seven indices, 47 and 218 to 223.
std::set<int> span(int from, int to, std::set<int> more = {}) {
    for (int i = from; i <= to; ++i) more.insert(i);
    return more;
}

// Boxes are zero-based with inclusive ends, so a last column of 18 in the 21-wide ball leaves
// columns 19 and 20 all zero.
const image_case images[] = {
    {"ball", intro::ball_image, 21, 15, span(32, 47, {49, 50, 53, 54}), 1, 18, 1, 13},
    {"ball reflection",
     intro::ball_reflection_image,
     24,
     18,
     {45, 46, 47, 28, 218, 219},
     2,
     22,
     1,
     15},
    {"logo", intro::logo_image, 171, 38, span(225, 231, {63, 44, 223}), 2, 170, 1, 37},
    {"logo reflection", intro::logo_reflection_image, 199, 36, span(218, 223, {47}), 1, 197, 1, 35},
};

TEST(asset_block, images_lie_where_the_layout_puts_them) {
    // Back to back after the palette, with seven zeros after the ball; the last ends
    // the block.
    EXPECT_EQ(intro::asset_palette().offset - intro::asset_block.offset, 0);
    // 256 palette entries of 3 bytes each.
    EXPECT_EQ(intro::ball_image().offset - intro::asset_block.offset, 768);
    // 768 + 21 * 15 = 1083 ends the ball's pixels; the seven zeros bring the next image to 1090.
    EXPECT_EQ(intro::ball_reflection_image().offset - intro::asset_block.offset, 1090);
    // 1090 + 24 * 18.
    EXPECT_EQ(intro::logo_image().offset - intro::asset_block.offset, 1522);
    // 1522 + 171 * 38.
    EXPECT_EQ(intro::logo_reflection_image().offset - intro::asset_block.offset, 8020);
    // This sum uses the raw offset, so it equals the block's length only while the block starts at
    // offset 0, which the last check here confirms.
    EXPECT_EQ(intro::logo_reflection_image().offset + 199 * 36, 15184);
    for (std::uint16_t i = 1083; i < 1090; ++i) EXPECT_EQ(block_byte(i), 0) << "offset " << i;
    EXPECT_EQ(intro::asset_block.offset, 0) << "far data starts a segment of its own";
}

TEST(asset_block, each_image_uses_exactly_its_colours_within_its_box) {
    for (const image_case& c : images) {
        SCOPED_TRACE(c.name);
        const pc::far_ptr image = c.image();
        std::set<int> used;
        // Each bound starts beyond the opposite edge, so the first non-zero pixel sets all four.
        // An all-zero image would keep these values and fail the box checks.
        int first_col = c.width, last_col = -1, first_row = c.height, last_row = -1;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Pixels are stored row by row with no padding, so a wrong width would skew every
                // row after the first.
                const int v = pc::far_read8(pc::far_add(image, std::uint16_t(y * c.width + x)));
                if (v == 0) continue;
                used.insert(v);
                first_col = std::min(first_col, x), last_col = std::max(last_col, x);
                first_row = std::min(first_row, y), last_row = std::max(last_row, y);
            }
        // Set equality fails both ways: on an index the image uses but the table lacks, and on a
        // listed one that no pixel has.
        EXPECT_EQ(used, c.colours);
        EXPECT_EQ(first_col, c.first_col);
        EXPECT_EQ(last_col, c.last_col);
        EXPECT_EQ(first_row, c.first_row);
        EXPECT_EQ(last_row, c.last_row);
    }
}

struct entry {
    int index;
    std::uint8_t r, g, b;
};

// Only the entries listed here are compared by value; the rest are held just to the six-bit range
// by the next test.
TEST(asset_palette, holds_the_colours_the_scene_shows) {
    std::vector<entry> want = {
        // The text mode's sixteen colours.
        {0, 0, 0, 0},
        {1, 0, 0, 42},
        {2, 0, 42, 0},
        {3, 0, 42, 42},
        {4, 42, 0, 0},
        {5, 42, 0, 42},
        {6, 42, 21, 0},
        {7, 42, 42, 42},
        {8, 21, 21, 21},
        {9, 21, 21, 63},
        {10, 21, 63, 21},
        {11, 21, 63, 63},
        {12, 63, 21, 21},
        {13, 63, 21, 63},
        {14, 63, 63, 21},
        {15, 63, 63, 63},
        {28, 18, 18, 18},
        // Ball highlight, logo speck, reflection browns, golds, white.
        {49, 63, 46, 46},
        {50, 63, 39, 39},
        {53, 63, 16, 16},
        {54, 63, 8, 8},
        {63, 39, 19, 0},
        {218, 23, 16, 8},
        {219, 21, 15, 7},
        {220, 18, 14, 6},
        {221, 16, 12, 6},
        {222, 14, 11, 5},
        {223, 10, 8, 3},
        {225, 59, 52, 16},
        {226, 59, 48, 12},
        {227, 52, 40, 8},
        {228, 48, 32, 4},
        {229, 40, 24, 0},
        {230, 36, 16, 4},
        {231, 32, 12, 0},
        {255, 63, 63, 63},
    };
    const int reds[16] = {63, 59, 56, 53, 50, 47, 44, 41, 38, 34, 31, 28, 25, 22, 19, 16};
    // Entries 32 to 47 are pure reds, falling from 63 to 16. The cast is needed because braces
    // reject narrowing a run-time int.
    for (int i = 0; i < 16; ++i) want.push_back({32 + i, std::uint8_t(reds[i]), 0, 0});

    for (const entry& e : want) {
        // Entries lie as red, green, blue; entry 255 starts at 765 and ends on the palette's last
        // byte, 767.
        const std::uint16_t at = std::uint16_t(3 * e.index);
        EXPECT_EQ(block_byte(at), e.r) << "entry " << e.index;
        EXPECT_EQ(block_byte(at + 1), e.g) << "entry " << e.index;
        EXPECT_EQ(block_byte(at + 2), e.b) << "entry " << e.index;
    }
}

TEST(asset_palette, every_component_is_six_bit) {
    // Dividing the byte offset by 3 names the entry at fault, and ASSERT stops at the first one.
    for (std::uint16_t i = 0; i < 768; ++i) ASSERT_LE(block_byte(i), 63) << "entry " << i / 3;
}

}  // namespace
