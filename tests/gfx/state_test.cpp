// The library's state: the row table, the target, the off-screen surface, and pixels.
#include "tests/gfx/surface_fixture.h"

namespace gfx_test {
namespace {

// The last entry is 320 * 199 = 63680, too large for a signed 16-bit value.
TEST(row_offset, every_entry_is_its_row_start) {
    for (int y = 0; y < 200; ++y) EXPECT_EQ(gfx::row_offset[y], 320 * y) << "row " << y;
}

// No test writes offscreen_buffer, so it still holds what the program was loaded with.
TEST(offscreen_buffer, is_zeroed_surface_of_its_own_segment) {
    // The draw target keeps only a segment, so a surface has to begin at offset 0 of its own.
    EXPECT_EQ(gfx::offscreen_buffer.offset, 0);
    EXPECT_NE(gfx::offscreen_buffer.segment, gfx::screen.segment);
    EXPECT_NE(gfx::offscreen_buffer.segment, test_surface.segment);
    const segment_bytes bytes = read_segment(gfx::offscreen_buffer.segment);
    // ASSERT stops at the first stray byte instead of reporting up to 64000 of them.
    for (std::uint32_t i = 0; i < 64000; ++i) ASSERT_EQ(bytes[i], 0) << "offset " << i;
}

TEST_F(surface_test, target_follows_mode_switches_and_set_draw_target) {
    gfx::set_draw_target(gfx::offscreen_buffer);
    EXPECT_EQ(gfx::draw_target, gfx::offscreen_buffer.segment);
    gfx::set_graphics_mode();
    EXPECT_EQ(gfx::draw_target, 0xA000) << "graphics mode makes the screen the target";
    EXPECT_EQ(m().video_mode(), pc::mode_graphics_320x200);

    // The graphics mode left the screen as target; choosing another surface again lets the check
    // below tell keeping the target from resetting it.
    gfx::set_draw_target(gfx::offscreen_buffer);
    gfx::set_text_mode();
    EXPECT_EQ(m().video_mode(), pc::mode_text_80x25);
    EXPECT_EQ(gfx::draw_target, gfx::offscreen_buffer.segment) << "text mode keeps the target";

    // Only the segment names a surface: an offset inside it still means its first byte.
    gfx::set_draw_target({test_surface.segment, 1234});
    EXPECT_EQ(gfx::draw_target, test_surface.segment);
    // Had the offset been kept, this pixel would land at byte 1234 and the read at the surface's
    // start would miss it.
    gfx::put_pixel(0, 0, 9);
    EXPECT_EQ(pc::far_read8(test_surface), 9);
}

TEST_F(surface_test, get_pixel_returns_what_put_pixel_wrote) {
    const struct {
        std::int16_t x, y;
        std::uint8_t colour;
    } cases[] = {
        {0, 0, 1}, {319, 0, 2}, {0, 199, 3}, {319, 199, 255}, {160, 100, 0}, {17, 33, 128},
    };
    for (const auto& c : cases) {
        gfx::put_pixel(c.x, c.y, c.colour);
        EXPECT_EQ(gfx::get_pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
        // Reading memory directly catches a put and a get that agree on the same wrong address;
        // (319, 199) must be byte 63999, the last of the picture.
        EXPECT_EQ(pc::far_read8({test_surface.segment, std::uint16_t(320 * c.y + c.x)}), c.colour);
    }
}

// Unclipped, these would still hit bytes of the segment: (320, 0) is offset 320, the start of row
// 1, (0, 200) is 64000, just past the picture, and (-1, 0) wraps to 65535. Comparing the whole
// segment shows such writes.
TEST_F(surface_test, pixels_off_the_surface_are_neither_written_nor_read) {
    const segment_bytes before = read_segment(test_surface.segment);
    const struct {
        std::int16_t x, y;
    } cases[] = {
        {-1, 0}, {0, -1}, {320, 0}, {0, 200}, {-32768, 5}, {5, 32767}, {320, 199},
    };
    for (const auto& c : cases) {
        gfx::put_pixel(c.x, c.y, 0xEE);
        // The pattern holds no 0, so a 0 here cannot be one of its bytes read by mistake.
        EXPECT_EQ(gfx::get_pixel(c.x, c.y), 0) << c.x << "," << c.y;
    }
    EXPECT_EQ(read_segment(test_surface.segment), before);
}

}  // namespace
}  // namespace gfx_test
