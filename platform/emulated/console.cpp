// Models: DOS writing standard output to the console device, which expands tabs itself
// and hands every other byte to the video BIOS teletype (INT 10h AH = 0Eh) on page 0.
//  - The C library opens standard output in text mode, so '\n' (LF) goes out as CR LF:
//    column 0 of the next row.
//  - CR: column 0. BS: one column left unless in column 0, nothing erased. BEL: nothing
//    drawn and the cursor stays.
//  - TAB: the console writes spaces up to the next column that is a multiple of 8, at
//    least one, each going through the teletype like any character.
//  - Every other byte, control codes included, is drawn as its glyph. In text modes the
//    teletype keeps the cell's attribute.
//  - After a character in column 79 the cursor moves to column 0 of the next row at
//    once. Moving below row 24 scrolls the page up a row; the new bottom row is spaces
//    in the attribute of the cell the cursor was on before the move.
// Leaves out: the beep, ANSI escape sequences (no ANSI driver is loaded), other pages.
// Sources: the IBM BIOS teletype's behaviour as Ralf Brown's interrupt list documents it;
// DOS's console tab expansion.
#include "platform/emulated/console.h"

#include <algorithm>
#include <cstring>

namespace emu {

namespace {

constexpr int row_bytes = 2 * console_cols;

struct page {
    std::uint8_t* memory;
    int row, col;

    std::uint8_t* cell(int r, int c) const { return memory + r * row_bytes + 2 * c; }

    // The cursor leaves its row for the one below: the page scrolls if there is none.
    void next_row() {
        if (row + 1 < console_rows) {
            ++row;
            return;
        }
        const std::uint8_t fill = cell(row, col)[1];
        std::memmove(memory, memory + row_bytes, (console_rows - 1) * row_bytes);
        std::uint8_t* bottom = cell(console_rows - 1, 0);
        for (int c = 0; c < console_cols; ++c) bottom[2 * c] = ' ', bottom[2 * c + 1] = fill;
    }

    void draw(std::uint8_t glyph) {
        cell(row, col)[0] = glyph;
        if (++col == console_cols) {
            col = console_cols - 1;  // the cell whose attribute a scroll would use
            next_row();
            col = 0;
        }
    }
};

}  // namespace

void console_put(std::uint8_t* text_memory, cursor_pos& cursor, std::string_view bytes) {
    page p{text_memory, std::min<int>(cursor.row, console_rows - 1),
           std::min<int>(cursor.col, console_cols - 1)};
    for (const char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        switch (b) {
            case '\n':
                p.col = 0;
                p.next_row();
                break;
            case '\r':
                p.col = 0;
                break;
            case '\b':
                if (p.col > 0) --p.col;
                break;
            case '\a':
                break;
            case '\t':
                do p.draw(' ');
                while (p.col % 8 != 0);
                break;
            default:
                p.draw(b);
                break;
        }
    }
    cursor.row = std::uint8_t(p.row);
    cursor.col = std::uint8_t(p.col);
}

}  // namespace emu
