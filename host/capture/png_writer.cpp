// Uses libpng's simplified API: it reports errors in the png_image instead of through
// setjmp/longjmp, which would otherwise jump over this file's C++ objects.
#include "host/capture/png_writer.h"

#include <png.h>

#include <cstring>

namespace host {

write_result write_png(const monitor::image& img, const std::string& path) {
    if (img.width == 0 || img.height == 0 || img.width > 0x7FFFFFFF / 3 ||
        img.rgb.size() != std::size_t(img.width) * img.height * 3)
        return {"cannot write " + path + ": the image is " + std::to_string(img.width) + "x" +
                std::to_string(img.height) + " with " + std::to_string(img.rgb.size()) +
                " bytes of pixels"};
    return write_file_atomically(path, [&](std::FILE* out) -> std::string {
        png_image png;
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        png.width = img.width;
        png.height = img.height;
        png.format = PNG_FORMAT_RGB;
        const int ok = png_image_write_to_stdio(&png, out, 0, img.rgb.data(),
                                                png_int_32(img.width * 3), nullptr);
        std::string error = ok ? "" : png.message;
        png_image_free(&png);
        return error;
    });
}

}  // namespace host
