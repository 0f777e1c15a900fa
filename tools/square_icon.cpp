// Cuts the centred square of SIDE pixels out of a PNG (a 4:3 screenshot of the scene, made
// by bbs-intro at the icon's scale) and writes it as the icon PNG.
//
//   square_icon SHOT.png SIDE ICON.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "square_icon: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: square_icon SHOT.png SIDE ICON.png");
    const int side = std::atoi(argv[2]);

    png_image shot{};
    shot.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&shot, argv[1]))
        return fail(argv[1] + std::string(": ") + shot.message);
    shot.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(shot));
    if (!png_image_finish_read(&shot, nullptr, pixels.data(), 0, nullptr))
        return fail(argv[1] + std::string(": ") + shot.message);
    const int w = int(shot.width), h = int(shot.height);
    if (side <= 0 || side > w || side > h)
        return fail("no square of " + std::string(argv[2]) + " in a " + std::to_string(w) + " x " +
                    std::to_string(h) + " picture");

    const int left = (w - side) / 2, top = (h - side) / 2;
    std::vector<png_byte> square;
    for (int y = top; y < top + side; ++y) {
        const png_byte* row = pixels.data() + (std::size_t(y) * w + left) * 3;
        square.insert(square.end(), row, row + std::size_t(side) * 3);
    }
    png_image icon{};
    icon.version = PNG_IMAGE_VERSION;
    icon.width = png_uint_32(side);
    icon.height = png_uint_32(side);
    icon.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&icon, argv[3], 0, square.data(), 0, nullptr))
        return fail(argv[3] + std::string(": ") + icon.message);
    return 0;
}
