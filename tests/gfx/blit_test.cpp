// Packed images, opaque and transparent, within the surface and clipped; guard bytes
// around the image show that nothing outside it is read.
#include "tests/gfx/model.h"

namespace gfx_test {
namespace {

constexpr std::uint16_t image_offset = 300;  // not at the start of its segment
constexpr std::uint8_t guard = 0xEE;         // never a byte of the image

// Every third byte 0 (transparent for blit_transparent, black for blit), the others
// 1..237 and different from their neighbours.
std::uint8_t image_byte(int k) { return k % 3 == 0 ? 0 : std::uint8_t(1 + (k * 37) % 237); }

// Writes a width x height image surrounded by guard bytes filling the rest of its segment.
pc::far_ptr place_image(const rect& r) {
    segment_bytes area(0x10000, guard);
    const int size = r.width > 0 && r.height > 0 ? r.width * r.height : 0;
    for (int k = 0; k < size; ++k) area[image_offset + k] = image_byte(k);
    write_segment(image_area.segment, area);
    return {image_area.segment, image_offset};
}

const rect image_cases[] = {
    {0, 0, 320, 200},   {13, 7, 21, 5},       {3, 4, 25, 3},    {100, 50, 171, 2},
    {121, 3, 199, 1},   {299, 190, 21, 10},   {5, 5, 0, 4},     {-5, 10, 21, 4},
    {10, -3, 8, 6},     {310, 10, 21, 4},     {10, 195, 8, 10}, {-3, -3, 40, 20},
    {300, 190, 40, 20}, {-10, -10, 340, 100}, {-50, 50, 40, 5}, {320, 0, 4, 4},
    {0, 200, 4, 4},     {5, 5, -4, 3},        {5, 5, 4, -3},    {5, 5, 4, 0},
    {-32768, 0, 4, 4},
};

using blit_fn = void (*)(std::int16_t, std::int16_t, std::int16_t, std::int16_t, pc::far_ptr);

void check_blit(blit_fn blit, bool transparent) {
    for (const rect& r : image_cases) {
        write_segment(test_surface.segment, pattern(0));
        const pc::far_ptr image = place_image(r);
        const segment_bytes image_before = read_segment(image_area.segment);
        segment_bytes expected = pattern(0);
        for_each_pixel(r, [&](int px, int py, int offset) {
            const std::uint8_t v = image_byte((py - r.y) * r.width + (px - r.x));
            if (v != 0 || !transparent) expected[offset] = v;
        });
        blit(r.x, r.y, r.width, r.height, image);
        EXPECT_EQ(read_segment(test_surface.segment), expected) << r;
        EXPECT_EQ(read_segment(image_area.segment), image_before) << r;
    }
}

TEST_F(surface_test, blit_copies_every_image_byte_zero_included) { check_blit(gfx::blit, false); }

TEST_F(surface_test, blit_transparent_skips_zero_bytes_only) {
    check_blit(gfx::blit_transparent, true);
}

TEST_F(surface_test, blit_transparent_writes_every_value_but_0) {
    const std::uint8_t image[] = {1, 0, 128, 255};
    for (std::uint16_t i = 0; i < 4; ++i) pc::far_write8(pc::far_add(image_area, i), image[i]);
    const std::uint8_t under = gfx::get_pixel(8, 9);
    gfx::blit_transparent(7, 9, 4, 1, image_area);
    EXPECT_EQ(gfx::get_pixel(7, 9), 1);
    EXPECT_EQ(gfx::get_pixel(8, 9), under);
    EXPECT_EQ(gfx::get_pixel(9, 9), 128);
    EXPECT_EQ(gfx::get_pixel(10, 9), 255);
}

}  // namespace
}  // namespace gfx_test
