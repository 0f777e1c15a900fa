// The shape of a captured picture, for every kind of capture: screenshots, F12 shots,
// frame files and recordings (GIF and video alike) turn the monitor's picture of a frame
// into what they write through here.
//   - native: stills as the raster draws them, 320 x 200 in mode 13h and 720 x 400 in text
//     mode (the usual size of screenshots); a recording, which needs one size for both
//     modes, 640 x 400: mode 13h doubled, and text mode with each cell's ninth dot column
//     left out.
//   - 4:3: 720 x 540 in both modes, the shape the monitor showed them at, with every dot
//     column of text mode kept.
#pragma once

#include <cstdint>

#include "host/cli/options.h"
#include "monitor/image.h"
#include "monitor/scaler.h"

namespace host {

struct picture_size {
    std::uint32_t w = 0, h = 0;
    bool operator==(const picture_size&) const = default;
};

// The size of a still of a native_w x native_h picture at `shape`.
picture_size still_size(picture_shape shape, std::uint32_t native_w, std::uint32_t native_h);
// The one size of every frame of a recording at `shape`.
picture_size recording_size(picture_shape shape);

// Turns pictures into captured ones, keeping its scaler and buffers from one to the next.
class shaper {
public:
    // `native` at `size` through `filter`; `native` itself when it already has that size.
    // Stills take sharp (no pixel wider than another), GIFs nearest (no colour that was not
    // in the frame, so the palette stays the frame's own).
    const monitor::image& shape(const monitor::image& native, picture_size size,
                                monitor::scale_filter filter);

private:
    monitor::scaler scaler_;
    monitor::packed_image packed_, scaled_;
    monitor::image out_;
};

}  // namespace host
