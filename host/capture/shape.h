// The shape of a captured picture, for every kind of capture: screenshots, F12 shots,
// frame files and recordings (GIF and video alike) turn the monitor's picture of a frame
// into what they write through here.
//   - native: stills as the raster draws them, 320 x 200 in mode 13h and 720 x 400 in text
//     mode (the usual size of screenshots); a recording, which needs one size for both
//     modes, 640 x 400: mode 13h doubled, and text mode with each cell's ninth dot column
//     left out.
//   - 4:3: 720 x 540 in both modes, the shape the monitor showed them at, with every dot
//     column of text mode kept; an MP4 at 1440 x 1080, the HD size that sharing sites and
//     players take as it is (VP9 and GIF at HD encode far slower than real time).
//   - a size of the user's: the picture scaled to it, whatever its shape (a recording's
//     is 4:3, see --record-size).
// Whatever its size, a still is meant to be shown at 4:3, so its pixels have a shape of
// their own (tall ones at 320 x 200): pixel_shape_at_4_3 says which, for the PNG to carry.
#pragma once

#include <cstdint>
#include <string>

#include "host/capture/png_writer.h"
#include "host/cli/options.h"
#include "host/cli/record_format.h"
#include "monitor/image.h"
#include "monitor/scaler.h"

namespace host {

// The size of a still of a native_w x native_h picture at `shape` (`asked` when sized).
picture_size still_size(picture_shape shape, picture_size asked, std::uint32_t native_w,
                        std::uint32_t native_h);
// The one size of every frame of a recording of `kind` at `shape` (`asked` when sized).
picture_size recording_size(picture_shape shape, picture_size asked, record_format kind);

// How many pixels of a picture of `size` shown at 4:3 go into one length across and into
// the same length down, in lowest terms: 6:5 at 320 x 200 (each pixel taller than wide),
// 27:20 at 720 x 400, 1:1 at 720 x 540. The ratio of a PNG's pHYs chunk.
pixel_aspect pixel_shape_at_4_3(picture_size size);

// A still as a PNG that says the shape of its pixels, so that viewers show it at 4:3.
write_result write_still(const monitor::image& img, const std::string& path);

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
