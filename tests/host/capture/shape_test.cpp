// Captured pictures at their shape: the sizes, and what the 4:3 shape keeps of a frame.
#include "host/capture/shape.h"

#include <gtest/gtest.h>

namespace {

using host::picture_shape;
using host::picture_size;

monitor::image columns(std::uint32_t w, std::uint32_t h) {  // each column its own colour
    monitor::image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &img.rgb[3 * (std::size_t(y) * w + x)];
            // One byte cannot number 720 columns, so x is split low byte first: column 700 is
            // 0x2BC, stored as 0xBC and 0x02.
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(x >> 8), p[2] = 0x55;
        }
    return img;
}

TEST(shape, sizes_of_stills_and_recordings) {
    EXPECT_EQ(host::still_size(picture_shape::native, 320, 200), (picture_size{320, 200}));
    EXPECT_EQ(host::still_size(picture_shape::native, 720, 400), (picture_size{720, 400}));
    // Both source sizes end at the same 4:3 still, since 720 x 3 / 4 = 540; only the native shape
    // follows the source.
    EXPECT_EQ(host::still_size(picture_shape::four_three, 320, 200), (picture_size{720, 540}));
    EXPECT_EQ(host::still_size(picture_shape::four_three, 720, 400), (picture_size{720, 540}));
    EXPECT_EQ(host::recording_size(picture_shape::native), (picture_size{640, 400}));
    EXPECT_EQ(host::recording_size(picture_shape::four_three), (picture_size{720, 540}));
}

TEST(shape, four_to_three_keeps_every_dot_column_of_text_mode) {
    const monitor::image text = columns(720, 400);
    // The width stays 720 and only the height grows from 400 to 540. All rows of the source are
    // alike, so blending rows cannot change a value, and a differing column number means a
    // sideways shift or blur.
    for (auto f : {monitor::scale_filter::nearest, monitor::scale_filter::sharp}) {
        host::shaper s;
        const monitor::image& out = s.shape(text, {720, 540}, f);
        ASSERT_EQ(out.width, 720u);
        ASSERT_EQ(out.height, 540u);
        for (std::uint32_t y : {0u, 271u, 539u})
            for (std::uint32_t x = 0; x < 720; ++x) {
                const std::uint8_t* p = &out.rgb[3 * (std::size_t(y) * 720 + x)];
                ASSERT_EQ(p[0] | p[1] << 8, int(x)) << "column " << x << " row " << y;
            }
    }
}

TEST(shape, a_picture_already_at_its_size_is_itself_and_a_broken_one_is_black) {
    const monitor::image text = columns(720, 400);
    host::shaper s;
    // Compares addresses, not pixels: with nothing to scale, the caller's own image must come back
    // rather than a copy.
    EXPECT_EQ(&s.shape(text, {720, 400}, monitor::scale_filter::sharp), &text);
    // 10 bytes where 320 x 200 x 3 = 192,000 are needed. They are 0xFF so that one reaching the
    // output would show against black.
    const monitor::image broken{320, 200, std::vector<std::uint8_t>(10, 0xFF)};
    const monitor::image& out = s.shape(broken, {720, 540}, monitor::scale_filter::sharp);
    ASSERT_EQ(out.rgb.size(), 720u * 540 * 3);
    // ASSERT stops at the first bad byte instead of reporting up to 1,166,400 of them.
    for (std::uint8_t v : out.rgb) ASSERT_EQ(v, 0);
}

}  // namespace
