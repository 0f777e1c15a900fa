// Fills: whole target, row bands, rectangles and spans, within the surface and clipped.
#include "tests/gfx/model.h"

namespace gfx_test {
namespace {

constexpr std::uint8_t colour = 0xC3;

// In-limits cases first: widths not a multiple of four, the last byte of the surface,
// width 0. Then requests that reach or lie off the surface, and extents whose sums
// overflow 16 bits.
const rect rect_cases[] = {
    {0, 0, 320, 200},
    {13, 7, 21, 5},
    {3, 4, 25, 3},
    {100, 50, 171, 2},
    {121, 3, 199, 1},
    {299, 190, 21, 10},
    {5, 5, 0, 4},
    {318, 0, 2, 200},
    {-5, 10, 21, 4},
    {10, -3, 8, 6},
    {310, 10, 21, 4},
    {10, 195, 8, 10},
    {-3, -3, 330, 210},
    {320, 0, 5, 5},
    {0, 200, 5, 5},
    {-10, -10, 5, 5},
    {5, 5, -4, 3},
    {5, 5, 4, -3},
    {5, 5, 4, 0},
    {32000, 10, 32000, 2},
    {-32768, -32768, 32767, 32767},
    {100, 100, 32767, 32767},
};

TEST_F(surface_test, fill_rect_fills_exactly_the_part_on_the_surface) {
    for (const rect& r : rect_cases) {
        write_segment(test_surface.segment, pattern(0));
        segment_bytes expected = pattern(0);
        for_each_pixel(r, [&](int, int, int offset) { expected[offset] = colour; });
        gfx::fill_rect(r.x, r.y, r.width, r.height, colour);
        EXPECT_EQ(read_segment(test_surface.segment), expected) << r;
    }
}

TEST_F(surface_test, fill_row_span_takes_the_row_first_and_clips) {
    const struct {
        std::int16_t y, x, length;
    } cases[] = {
        {10, 20, 5}, {0, 0, 320},  {199, 319, 1}, {199, 300, 20}, {5, -3, 10}, {5, 315, 10},
        {-1, 0, 10}, {200, 0, 10}, {5, 5, 0},     {5, 5, -3},     {7, 1, 171},
    };
    for (const auto& c : cases) {
        write_segment(test_surface.segment, pattern(0));
        segment_bytes expected = pattern(0);
        for_each_pixel({c.x, c.y, c.length, 1},
                       [&](int, int, int offset) { expected[offset] = colour; });
        gfx::fill_row_span(c.y, c.x, c.length, colour);
        EXPECT_EQ(read_segment(test_surface.segment), expected)
            << "y " << c.y << " x " << c.x << " length " << c.length;
    }
}

TEST_F(surface_test, clear_target_and_clear_rows_fill_from_the_top) {
    gfx::clear_target(colour);
    segment_bytes expected = pattern(0);
    std::fill_n(expected.begin(), 64000, colour);
    EXPECT_EQ(read_segment(test_surface.segment), expected) << "clear_target";

    // A band is held to 0..200 rows: 200 is the whole surface, beyond it nothing more.
    const struct {
        std::int16_t rows;
        int filled;
    } cases[] = {
        {0, 0}, {1, 1}, {97, 97}, {200, 200}, {201, 200}, {32767, 200}, {-1, 0}, {-32768, 0},
    };
    for (const auto& c : cases) {
        write_segment(test_surface.segment, pattern(0));
        expected = pattern(0);
        std::fill_n(expected.begin(), 320 * c.filled, colour);
        gfx::clear_rows(c.rows, colour);
        EXPECT_EQ(read_segment(test_surface.segment), expected) << "rows " << c.rows;
    }
}

}  // namespace
}  // namespace gfx_test
