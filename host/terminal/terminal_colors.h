// Colours as a terminal takes them: 24-bit, one of the 256 of xterm's table, or one of the
// 16 ANSI colours; and what each cell's colour turns into in SGR parameters.
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class color_depth { truecolor, indexed_256, indexed_16 };

struct rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const rgb8&) const = default;
};

// A cell colour in the terminal's own terms: 0xRRGGBB in truecolor, else an index (0-255
// or 0-15, ANSI order: black, red, green, yellow, blue, magenta, cyan, white, then the
// bright ones).
using term_color = std::int32_t;

// The nearest colour the terminal has to `c`. 256 colours: the 6 x 6 x 6 cube and the grey
// ramp (16-255), whose values every terminal agrees on; 16: the VGA's own 16 colours.
term_color nearest(rgb8 c, color_depth depth);

// The SGR parameters that set the foreground or background to `c` ("38;2;170;0;170",
// "48;5;201", "35", "105").
void append_sgr_color(std::string& out, term_color c, bool background, color_depth depth);

}  // namespace host
