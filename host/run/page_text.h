// The text screen as cells: what every host that shows or saves the page in text (the
// terminal copy at the end of a run, the terminal host, the web page, ANSI art) reads,
// from the machine as it is now or from a frame as the monitor was sent it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "monitor/text.h"
#include "platform/emulated/frame.h"

namespace host {

struct text_screen {
    static constexpr int columns = 80, rows = 25;
    // As text memory holds them: a character byte (code page 437), then an attribute byte
    // (background in the high nibble, foreground in the low), per cell, row by row.
    std::array<std::uint8_t, columns * rows * 2> memory{};
    int cursor_row = 0, cursor_col = 0;

    std::uint8_t code(int row, int column) const { return memory[cell(row, column)]; }
    std::uint8_t attribute(int row, int column) const { return memory[cell(row, column) + 1]; }
    // The first `count` rows, in text memory's layout.
    std::span<const std::uint8_t> first_rows(int count) const {
        return std::span(memory).first(std::size_t(count) * columns * 2);
    }

private:
    static std::size_t cell(int row, int column) { return std::size_t(row * columns + column) * 2; }
};

// The machine's text screen now; nothing when it is in a graphics mode.
std::optional<text_screen> current_text_screen();

// The text screen that a frame showed; nothing for a graphics frame.
std::optional<text_screen> text_screen_of(const emu::frame& f);

// The rows that hold the page (0 to 19) as lines of text, trailing blanks dropped, each cut to
// `columns`; "" when the machine is not in text mode.
inline constexpr int page_rows = 20;
std::string page_lines(monitor::text_charset charset, int columns = 80);

}  // namespace host
