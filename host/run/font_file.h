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
monitor::font_load load_font(const std::string& path);

// The font when no --font is given: the first of default_font_places that is there, those
// relative to the program found from `program_dir`. When none is, the error names the last
// place (console-data's) and the package that puts a font there.
monitor::font_load load_default_font(const std::string& program_dir);
// The path load_default_font reads.
std::string default_font_path(const std::string& program_dir);

// The directory of the running executable, "" when the system does not say.
std::string program_dir();

}  // namespace host
