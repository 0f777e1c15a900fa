/*
 * Chooses the pixel size of a capture and scales pictures to it. Stills then go out as PNGs whose
 * pixel ratio is worked out from their final size, so the ratio follows whatever size was chosen.
 */
#include "host/capture/shape.h"

#include <numeric>

namespace host {

namespace {
constexpr picture_size four_three{720, 540};
}  // namespace

picture_size still_size(picture_shape shape, picture_size asked, std::uint32_t native_w,
                        std::uint32_t native_h) {
    switch (shape) {
        case picture_shape::native:
            return {native_w, native_h};
        case picture_shape::sized:
            return asked;
        case picture_shape::four_three:
            break;
    }
    return four_three;
}

picture_size recording_size(picture_shape shape, picture_size asked, record_format kind) {
    if (shape == picture_shape::sized) return asked;
    if (shape == picture_shape::native) return {640, 400};
    return kind == record_format::mp4 ? picture_size{1440, 1080} : four_three;
}

pixel_aspect pixel_shape_at_4_3(picture_size size) {
    // A pixel is 4/w of the width wide and 3/h of the height high, so a length holds
    // pixels across and down as 3w to 4h.
    const std::uint64_t across = 3ull * size.w, down = 4ull * size.h;
    // An empty side yields 0:0, for which write_png leaves the chunk out; it also keeps zero out
    // of the ratio.
    if (across == 0 || down == 0) return {};
    const std::uint64_t g = std::gcd(across, down);
    // 320 x 200 gives 960 and 800, whose divisor 160 leaves 6:5.
    return {std::uint32_t(across / g), std::uint32_t(down / g)};
}

write_result write_still(const monitor::image& img, const std::string& path) {
    return write_png(img, path, pixel_shape_at_4_3({img.width, img.height}));
}

const monitor::image& shaper::shape(const monitor::image& native, picture_size size,
                                    monitor::scale_filter filter) {
    // The result refers either to the caller's picture or to out_, which the next scaling call
    // overwrites, so use it before then.
    if (native.width == size.w && native.height == size.h) return native;
    if (native.rgb.size() >= std::size_t(native.width) * native.height * 3)
        monitor::pack(native, packed_);
    else
        packed_ = {};  // drawn black
    scaler_.scale(packed_, size.w, size.h, filter, scaled_);
    monitor::unpack(scaled_, out_);
    return out_;
}

}  // namespace host
