// The text mode's screen as text: what a terminal shows of a page the program left behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace monitor {

// The first `rows` rows of an 80-column text page (`cells`: a character byte, then an
// attribute byte, per cell) as UTF-8 lines, each ending in '\n', trailing blanks dropped.
// Characters are CP437 as the screen font draws them; 00h shows as a space. Rows past the
// end of `cells` are left out.
std::string text_as_utf8(std::span<const std::uint8_t> cells, int rows);

}  // namespace monitor
