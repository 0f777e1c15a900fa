// Fuzzes the PNG writer with pictures of any size up to 4096 x 4096 dots (a byte budget
// keeps each small) and pixel storage that may not match the size: a picture whose
// storage matches must read back byte for byte through libpng; any other must be refused
// with a message naming the path, and no file may appear.
//
// Input: width and height (16 bits each), a fill mode, then pixel bytes (repeated when
// they run out, so a short input still describes a large picture).
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/byte_reader.h"
#include "fuzz/report.h"
#include "fuzz/scratch_file.h"
#include "host/capture/png_writer.h"

using fuzz::fail;

namespace {

const std::string& target() {
    static const std::string path = fuzz::scratch_path("png", ".png");
    return path;
}

using fuzz::take_file;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::byte_reader in(data, size);
    const std::uint32_t w = in.u16() % 4097, h = in.u16() % 4097;
    const std::uint8_t mode = in.u8();
    const std::string_view seed = in.rest();
    if (std::uint64_t(w) * h > (1u << 18)) return 0;  // keep each run short

    monitor::image img;
    img.width = w;
    img.height = h;
    std::size_t bytes = std::size_t(w) * h * 3;
    if (mode % 8 == 1) bytes += 1 + mode / 8;  // storage that does not match the size
    if (mode % 8 == 2 && bytes > 0) bytes -= 1 + (mode / 8) % bytes;
    img.rgb.resize(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        img.rgb[i] =
            seed.empty() ? std::uint8_t(i) : std::uint8_t(seed[i % seed.size()] + i / seed.size());
    const bool valid = w > 0 && h > 0 && bytes == std::size_t(w) * h * 3;

    const host::write_result r = host::write_png(img, target());
    const std::vector<std::uint8_t> file = take_file(target());
    if (!valid) {
        if (r.ok()) fail("a %ux%u picture with %zu bytes was written", w, h, bytes);
        if (r.error.find(target()) == std::string::npos)
            fail("message \"%s\" does not name the path", r.error.c_str());
        if (!file.empty()) fail("a refused picture left a file");
        return 0;
    }
    if (!r.ok()) fail("writing a %ux%u picture failed: %s", w, h, r.error.c_str());

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size()))
        fail("libpng cannot read the %ux%u file: %s", w, h, png.message);
    png.format = PNG_FORMAT_RGB;
    if (png.width != w || png.height != h)
        fail("wrote %ux%u, libpng reads %ux%u", w, h, png.width, png.height);
    std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, back.data(), 0, nullptr))
        fail("libpng cannot decode the %ux%u file: %s", w, h, png.message);
    if (back != img.rgb) {
        std::size_t at = 0;
        while (back[at] == img.rgb[at]) ++at;
        fail("%ux%u: byte %zu reads back as %u, was %u", w, h, at, back[at], img.rgb[at]);
    }
    return 0;
}
