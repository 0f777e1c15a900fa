// The terminal's screen as a grid of cells, and the bytes that bring it from what it
// shows to what it should show: only the cells that changed, each run of them after one
// cursor move, colours set only where they change. A frame is wrapped in DEC synchronized
// output (mode 2026) when the terminal has it, so it shows whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/terminal_colors.h"

namespace host {

// How characters go out: UTF-8; code page 437 as raw bytes (BBS terminals); or plain
// ASCII stand-ins (a terminal in a locale that is neither).
enum class terminal_charset { utf8, cp437, ascii };

struct cell {
    char32_t glyph = U' ';  // Unicode, as the screen font draws it
    term_color fg = 0, bg = 0;
    bool operator==(const cell&) const = default;
};

struct cell_grid {
    int columns = 0, rows = 0;
    std::vector<cell> cells;  // row by row

    cell_grid() = default;
    cell_grid(int c, int r) : columns(c), rows(r), cells(std::size_t(c) * std::size_t(r)) {}
    cell& at(int row, int column) { return cells[std::size_t(row * columns + column)]; }
    const cell& at(int row, int column) const { return cells[std::size_t(row * columns + column)]; }
};

class cell_painter {
public:
    cell_painter(color_depth depth, terminal_charset charset, bool synchronized)
        : depth_(depth), charset_(charset), synchronized_(synchronized) {}

    // Appends to `out` what changes the screen from the last grid painted to `next` (the
    // whole grid after forget()); nothing when nothing changed.
    void paint(const cell_grid& next, std::string& out);
    // The screen no longer shows the last grid (cleared, resized, redrawn by another hand):
    // the next paint sends every cell.
    void forget() { shown_ = cell_grid{}; }

    // Appends one character as the charset writes it.
    static void append_glyph(std::string& out, char32_t glyph, terminal_charset charset);

private:
    color_depth depth_;
    terminal_charset charset_;
    bool synchronized_;
    cell_grid shown_;
};

}  // namespace host
