// Captured pictures at their shape: the sizes, and what the 4:3 shape keeps of a frame.
#include "host/capture/shape.h"

#include <gtest/gtest.h>

namespace {

using host::picture_shape;
using host::picture_size;

// The column number is split over red, the low byte, and green, the high one, so that a test can
// recover it from a pixel: column 300 is 0x012C, stored as 0x2C and 0x01. The rows are all alike.
monitor::image columns(std::uint32_t w, std::uint32_t h) {  // each column its own colour
    monitor::image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &img.rgb[3 * (std::size_t(y) * w + x)];
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(x >> 8), p[2] = 0x55;
        }
    return img;
}

TEST(shape, sizes_of_stills_and_recordings) {
    // A size asked for counts only with the sized shape; native and 4:3 are handed it here to show
    // that they ignore it.
    const picture_size asked{1600, 1200};
    EXPECT_EQ(host::still_size(picture_shape::native, asked, 320, 200), (picture_size{320, 200}));
    EXPECT_EQ(host::still_size(picture_shape::native, asked, 720, 400), (picture_size{720, 400}));
    EXPECT_EQ(host::still_size(picture_shape::four_three, asked, 320, 200),
              (picture_size{720, 540}));
    EXPECT_EQ(host::still_size(picture_shape::four_three, asked, 720, 400),
              (picture_size{720, 540}));
    EXPECT_EQ(host::still_size(picture_shape::sized, asked, 320, 200), asked);
    EXPECT_EQ(host::still_size(picture_shape::sized, {999, 7}, 720, 400), (picture_size{999, 7}));
    using host::record_format;
    for (const record_format kind : {record_format::gif, record_format::mp4, record_format::mkv})
        EXPECT_EQ(host::recording_size(picture_shape::native, asked, kind),
                  (picture_size{640, 400}));
    // MP4 at HD, the rest (slow to encode at that size) at 720x540, unless asked.
    EXPECT_EQ(host::recording_size(picture_shape::four_three, {}, record_format::mp4),
              (picture_size{1440, 1080}));
    for (const record_format kind : {record_format::gif, record_format::webm, record_format::mkv})
        EXPECT_EQ(host::recording_size(picture_shape::four_three, {}, kind),
                  (picture_size{720, 540}));
    EXPECT_EQ(host::recording_size(picture_shape::sized, asked, record_format::webm), asked);
}

// The pHYs ratio: x pixels across as long as y down, so that w/x : h/y is 4:3.
TEST(shape, pixels_keep_the_shape_that_shows_a_still_at_four_to_three) {
    // The expected ratio is 3w / 4h in lowest terms: 320x200 gives 960/800, so 6 to 5, and 720x540
    // gives 2160/2160, so square pixels.
    const struct {
        picture_size size;
        std::uint32_t x, y;
    } cases[] = {
        {{320, 200}, 6, 5}, {{720, 400}, 27, 20}, {{720, 540}, 1, 1},    {{1600, 1200}, 1, 1},
        {{640, 400}, 6, 5}, {{1000, 1000}, 3, 4}, {{1, 8192}, 3, 32768},
    };
    for (const auto& c : cases) {
        const host::pixel_aspect a = host::pixel_shape_at_4_3(c.size);
        EXPECT_EQ(a.x, c.x) << c.size.w << "x" << c.size.h;
        EXPECT_EQ(a.y, c.y) << c.size.w << "x" << c.size.h;
        // The same rule multiplied out, so that no division rounds: for 320x200, 320 * 5 * 3 and
        // 200 * 6 * 4 are both 4800.
        EXPECT_EQ(std::uint64_t(c.size.w) * a.y * 3, std::uint64_t(c.size.h) * a.x * 4);
    }
}

// Any size, sharply: at a whole multiple every source pixel is a block of one colour.
TEST(shape, a_size_of_the_users_is_scaled_sharply) {
    const monitor::image mode_13h = columns(320, 200);
    host::shaper s;
    const monitor::image& out = s.shape(mode_13h, {1600, 1200}, monitor::scale_filter::sharp);
    ASSERT_EQ(out.width, 1600u);
    ASSERT_EQ(out.height, 1200u);
    // The scale is 5 across and 6 down, so rows 0 and 5 both lie in the first source row and row
    // 1199 in the last. A blend at a block's edge would give a wrong column number.
    for (std::uint32_t y : {0u, 5u, 1199u})
        for (std::uint32_t x = 0; x < 1600; ++x) {
            const std::uint8_t* p = &out.rgb[3 * (std::size_t(y) * 1600 + x)];
            ASSERT_EQ(p[0] | p[1] << 8, int(x / 5)) << "column " << x << " row " << y;
        }
}

TEST(shape, four_to_three_keeps_every_dot_column_of_text_mode) {
    const monitor::image text = columns(720, 400);
    // Only the height changes, by 1.35, which is no whole multiple. Since the source's rows are
    // alike, mixing neighbouring rows alters nothing, and a wrong value means that columns were
    // moved or mixed.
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
    // The addresses are compared: at the right size the result is a reference to the input, not a
    // copy, so it lives only as long as that input.
    EXPECT_EQ(&s.shape(text, {720, 400}, monitor::scale_filter::sharp), &text);
    // Ten bytes, where 320 x 200 pixels need 192,000. They are 0xFF so that any of them copied
    // into the result would show against the black.
    const monitor::image broken{320, 200, std::vector<std::uint8_t>(10, 0xFF)};
    const monitor::image& out = s.shape(broken, {720, 540}, monitor::scale_filter::sharp);
    ASSERT_EQ(out.rgb.size(), 720u * 540 * 3);
    for (std::uint8_t v : out.rgb) ASSERT_EQ(v, 0);
}

}  // namespace
