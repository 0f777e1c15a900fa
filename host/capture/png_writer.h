// Screenshots: an RGB image as an 8-bit-per-channel PNG.
#pragma once

#include <string>

#include "host/capture/atomic_file.h"
#include "monitor/image.h"

namespace host {

// Writes `img` to `path`, which appears only once it is complete (see atomic_file.h).
// An image whose pixel storage does not match its size is refused.
write_result write_png(const monitor::image& img, const std::string& path);

}  // namespace host
