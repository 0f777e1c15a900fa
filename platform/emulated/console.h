// The DOS console on the 80 x 25 text page (mode 03h), as the program's standard output
// reaches it: a newline, tab, backspace and bell have their console meanings, every other
// byte is a glyph, the cursor wraps after column 79 and the page scrolls off its top.
#pragma once

#include <cstdint>
#include <string_view>

namespace emu {

struct cursor_pos {
    std::uint8_t row = 0, col = 0;
};

constexpr int console_rows = 25;
constexpr int console_cols = 80;

// Writes `bytes` into `text_memory` (4000 bytes: character, attribute per cell) by the
// console's rules and moves the cursor. Writes nothing outside those 4000 bytes, whatever
// the bytes or the cursor it is given (a cursor off the page starts at its nearest cell).
void console_put(std::uint8_t* text_memory, cursor_pos& cursor, std::string_view bytes);

}  // namespace emu
