/*
 * Turns each emulated frame into the bytes that update the terminal, and writes nothing to it
 * itself. frame() clears the screen when the mode differs from the last one shown, then sends mode
 * 13h through graphics() and other modes through the cell painter. The painter, the shown mode and
 * the picture persist between calls, so whatever disturbs the screen has to be followed by
 * forget() or resize().
 */
#include "host/terminal/terminal_view.h"

#include "host/terminal/page_cells.h"
#include "monitor/raster.h"

namespace host {

terminal_view::terminal_view(const terminal_choice& choice, const terminal_size& size,
                             const monitor::font& glyphs)
    : choice_(choice),
      size_(size),
      glyphs_(glyphs),
      painter_(choice.depth, choice.charset, choice.synchronized) {}

void terminal_view::resize(const terminal_size& size) {
    size_ = size;
    // The picture's layout was computed from the old size; graphics() builds a new one when it
    // finds none.
    picture_.reset();
    forget();
}

void terminal_view::forget() {
    shown_mode_ = -1;
    painter_.forget();
}

void terminal_view::graphics(const emu::frame& f, std::string& out) {
    if (!monitor::rasterize(f, glyphs_, pixels_)) return;
    if (!picture_) {
        const bool pixels = choice_.graphics != pixel_graphics::symbols;
        // Pixels per cell, rounded down: 800 pixels over 80 columns give 10. Zero means the
        // terminal did not say.
        const int cell_width = size_.pixel_width > 0 ? size_.pixel_width / size_.columns : 0;
        const int cell_height = size_.pixel_height > 0 ? size_.pixel_height / size_.rows : 0;
        // An image down to the last row would scroll the screen: one row is kept free.
        const int rows = pixels && size_.rows > 1 ? size_.rows - 1 : size_.rows;
        picture_layout layout = fit_four_three(size_.columns, rows, cell_width, cell_height);
        if (pixels && (cell_width <= 0 || cell_height <= 0))
            layout.cell_width = 10, layout.cell_height = 20;  // a guess that keeps the shape
        picture_ = std::make_unique<chafa_picture>(layout, choice_.depth, choice_.charset,
                                                   choice_.graphics);
    }
    if (choice_.graphics == pixel_graphics::symbols) {
        painter_.paint(picture_->cells(pixels_), out);
        return;
    }
    if (choice_.synchronized) out += "\x1b[?2026h";
    if (choice_.graphics == pixel_graphics::kitty) out += "\x1b_Ga=d\x1b\\";  // the last image
    out += "\x1b[H";
    out += picture_->image(pixels_);
    if (choice_.synchronized) out += "\x1b[?2026l";
}

std::string terminal_view::frame(const emu::frame& f) {
    std::string out;
    if (f.mode != shown_mode_) {
        if (choice_.graphics == pixel_graphics::kitty) out += "\x1b_Ga=d\x1b\\";
        // Attributes are reset first because many terminals erase with the current background
        // colour.
        out += "\x1b[0m\x1b[2J";
        painter_.forget();
        shown_mode_ = f.mode;
    }
    if (f.mode == 0x13)
        graphics(f, out);
    else
        painter_.paint(fit_page(page_cells(f, choice_.depth), size_.columns, size_.rows), out);
    return out;
}

}  // namespace host
