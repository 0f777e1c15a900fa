// The console font as a file: read (plain or gzip-compressed) and parsed into the
// monitor's glyphs.
#pragma once

#include <string>

#include "host/cli/options.h"
#include "monitor/font.h"

namespace host {

// Reads the file at `path` (through zlib, so plain and gzip files both work) and parses
// it. The whole file is read into memory first, at most a megabyte of it. Only a regular
// file is read: a FIFO, a device or a directory is refused at once, since it might never
// end or never send a byte.
monitor::font_load load_font(const std::string& path = default_font_path);

}  // namespace host
