// Uses libpng's simplified API: it reports errors in the png_image instead of through
// setjmp/longjmp, which would otherwise jump over this file's C++ objects. That API
// writes no pHYs chunk, so the PNG is made in memory and the chunk put in after the
// header chunk, where PNG wants it (before the image data).
#include "host/capture/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

namespace {

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

// The chunk, in lowest terms already: unit 0, "aspect ratio only".
std::vector<unsigned char> phys_chunk(pixel_aspect a) {
    std::vector<unsigned char> chunk;
    put32(chunk, 9);
    const std::size_t type_at = chunk.size();
    for (char c : {'p', 'H', 'Y', 's'}) chunk.push_back(static_cast<unsigned char>(c));
    put32(chunk, a.x);
    put32(chunk, a.y);
    chunk.push_back(0);
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + type_at,
                            static_cast<uInt>(chunk.size() - type_at));
    put32(chunk, static_cast<std::uint32_t>(crc));
    return chunk;
}

// The signature (8 bytes) and the header chunk (25), which every PNG begins with.
constexpr std::size_t header_end = 8 + 25;

}  // namespace

write_result write_png(const monitor::image& img, const std::string& path, pixel_aspect aspect) {
    if (img.width == 0 || img.height == 0 || img.width > 0x7FFFFFFF / 3 ||
        img.rgb.size() != std::size_t(img.width) * img.height * 3)
        return {"cannot write " + path + ": the image is " + std::to_string(img.width) + "x" +
                std::to_string(img.height) + " with " + std::to_string(img.rgb.size()) +
                " bytes of pixels"};
    // PNG's limit on either number, 2^31 - 1.
    const bool with_phys = aspect.x && aspect.y && aspect.x <= 0x7FFFFFFF && aspect.y <= 0x7FFFFFFF;
    return write_file_atomically(path, [&](std::FILE* out) -> std::string {
        png_image png;
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        png.width = img.width;
        png.height = img.height;
        png.format = PNG_FORMAT_RGB;
        const png_int_32 stride = png_int_32(img.width * 3);
        // One pass, into room for the largest PNG of the image.
        png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
        std::vector<unsigned char> bytes(size);
        std::string error;
        if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, img.rgb.data(), stride,
                                       nullptr))
            error = png.message;
        png_image_free(&png);
        if (!error.empty()) return error;
        bytes.resize(size);
        if (with_phys) {
            const std::vector<unsigned char> chunk = phys_chunk(aspect);
            bytes.insert(bytes.begin() + header_end, chunk.begin(), chunk.end());
        }
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
            return std::strerror(errno);
        return {};
    });
}

}  // namespace host
