/*
 * Picks the output size for a still or a recording, and resamples pictures to it by packing,
 * scaling and unpacking through buffers kept between calls.
 */
#include "host/capture/shape.h"

namespace host {

namespace {
constexpr picture_size four_three{720, 540};
}  // namespace

picture_size still_size(picture_shape shape, std::uint32_t native_w, std::uint32_t native_h) {
    return shape == picture_shape::native ? picture_size{native_w, native_h} : four_three;
}

picture_size recording_size(picture_shape shape) {
    return shape == picture_shape::native ? picture_size{640, 400} : four_three;
}

const monitor::image& shaper::shape(const monitor::image& native, picture_size size,
                                    monitor::scale_filter filter) {
    // The result refers either to the caller's image or to out_, which the next resampling call
    // overwrites.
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
