// The text mode's screen as text: what a terminal shows of a page the program left behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace monitor {

// How the text is written: UTF-8, each CP437 code as the screen font draws it, or plain
// ASCII, each code outside it as the nearest ASCII character (a stand-in: boxes as + - |,
// half blocks as " and _, accented letters without their accents).
enum class text_charset { utf8, ascii };

// The first `rows` rows of an 80-column text page (`cells`: a character byte, then an
// attribute byte, per cell) as lines of text, each ending in '\n', trailing blanks dropped
// and each cut to `columns` (for a terminal narrower than the page). 00h shows as a space.
// Rows past the end of `cells` are left out.
std::string text_as(std::span<const std::uint8_t> cells, int rows, text_charset charset,
                    int columns = 80);

// text_as() in UTF-8, all 80 columns.
std::string text_as_utf8(std::span<const std::uint8_t> cells, int rows);

// The ASCII stand-in for a CP437 code (printable ASCII stays itself).
char cp437_to_ascii(std::uint8_t code);

}  // namespace monitor
