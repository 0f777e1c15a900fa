/*
 * Writes generated pictures with host::write_png and reads them back through libpng, so that the
 * writer is judged by an independent reader. The pixels come back through libpng's simplified API,
 * and the pHYs chunk through the older struct interface, since the simplified one gives no access
 * to it. The tests work in scratch directories, and where a test lists its directory afterwards,
 * the listing shows whether a write left anything beside its target.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "host/capture/png_writer.h"
#include "tests/host/scratch_dir.h"

namespace {

using host_test::scratch_dir;

monitor::image read_png(const std::string& path) {
    png_image png;
    // libpng wants the struct zeroed, with only the version set, before the first call; the begin
    // call refuses a struct whose opaque pointer is not null.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    monitor::image img;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        ADD_FAILURE() << path << ": " << png.message;
        return img;
    }
    // Choosing the format between the two calls makes libpng convert to three bytes a pixel,
    // whatever the file holds. PNG_IMAGE_SIZE counts in that format, so it must be set before the
    // resize.
    png.format = PNG_FORMAT_RGB;
    img.width = png.width;
    img.height = png.height;
    img.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr))
        ADD_FAILURE() << path << ": " << png.message;
    return img;
}

// The pHYs chunk as libpng's own reader finds it, with a bad checksum of any chunk an
// error: {x, y, unit}, or {} when it has none or the file does not read.
struct phys {
    png_uint_32 x = 0, y = 0;
    int unit = -1;
    bool operator==(const phys&) const = default;
};

phys read_phys(const char* path) {
    phys found;
    std::FILE* in = std::fopen(path, "rb");
    if (!in) return found;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back here with a nonzero value and so ends in the else branch, which
    // also takes a failed creation and drops any values already read.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
        png_init_io(png, in);
        png_read_info(png, info);
        if (!png_get_pHYs(png, info, &found.x, &found.y, &found.unit)) found = {};
    } else {
        found = {};
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return found;
}

monitor::image gradient(std::uint32_t w, std::uint32_t h) {
    monitor::image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    // The i / 7 term keeps the bytes from repeating every 256: byte 0 is 0, while byte 256 is 256
    // * 37 + 36, or 36 after the cast.
    for (std::size_t i = 0; i < img.rgb.size(); ++i) img.rgb[i] = std::uint8_t(i * 37 + i / 7);
    return img;
}

TEST(png, round_trips_and_replaces_the_old_file) {
    scratch_dir dir;
    const std::string path = dir.path("shot.png");
    dir.write("shot.png", {'o', 'l', 'd'});
    for (const monitor::image& img : {gradient(3, 2), gradient(720, 400), gradient(1, 1)}) {
        const host::write_result r = host::write_png(img, path);
        ASSERT_TRUE(r.ok()) << r.error;
        const monitor::image back = read_png(path);
        EXPECT_EQ(back.width, img.width);
        EXPECT_EQ(back.height, img.height);
        EXPECT_EQ(back.rgb, img.rgb);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"shot.png"}) << "no temporary left";
    }
}

TEST(png, says_the_shape_of_its_pixels_before_the_image) {
    scratch_dir dir;
    const std::string path = dir.path("shot.png");
    const monitor::image img = gradient(320, 200);
    ASSERT_TRUE(host::write_png(img, path, {6, 5}).ok());
    EXPECT_EQ(read_phys(path.c_str()), (phys{6, 5, PNG_RESOLUTION_UNKNOWN}));
    EXPECT_EQ(read_png(path).rgb, img.rgb) << "the pixels as they were";
    const std::vector<std::uint8_t> file = host_test::read_file(path);
    const std::string bytes(file.begin(), file.end());
    // A missing pHYs chunk fails here too: find then gives npos, which is less than nothing.
    EXPECT_LT(bytes.find("pHYs"), bytes.find("IDAT"));
    ASSERT_TRUE(host::write_png(img, path).ok());
    EXPECT_EQ(read_phys(path.c_str()), phys{}) << "no shape given, no chunk";
}

TEST(png, errors_name_the_path_and_leave_no_file) {
    scratch_dir dir;
    monitor::image uneven = gradient(4, 4);
    // 47 bytes, where 4 x 4 pixels need 48.
    uneven.rgb.pop_back();
    const struct {
        monitor::image img;
        std::string path;
    } cases[] = {
        {gradient(2, 2), dir.path("no/such/dir/shot.png")},
        {monitor::image{}, dir.path("empty.png")},
        {uneven, dir.path("uneven.png")},
        {gradient(2, 2), dir.path("")},  // the directory itself
    };
    for (const auto& c : cases) {
        const host::write_result r = host::write_png(c.img, c.path);
        EXPECT_FALSE(r.ok()) << c.path;
        EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
