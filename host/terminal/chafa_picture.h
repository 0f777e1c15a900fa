// The graphics frame in the terminal, drawn by libchafa: as character cells (symbols in
// the terminal's colours, which the cell painter then sends cell by cell), or as one sixel
// or kitty image for terminals that show pixels.
#pragma once

#include <memory>
#include <string>

#include "host/terminal/cell_painter.h"
#include "monitor/image.h"

namespace host {

enum class pixel_graphics { symbols, sixel, kitty };

struct picture_layout {
    int columns = 0, rows = 0;             // the cells the picture covers
    int cell_width = 8, cell_height = 16;  // pixels of a cell (for sixel and kitty)
};

// The most cells of a terminal `columns` x `rows` that show a 4:3 picture, for cells of
// `cell_width` x `cell_height` pixels (1 x 2 when the terminal does not say).
picture_layout fit_four_three(int columns, int rows, int cell_width, int cell_height);

class chafa_picture {
public:
    chafa_picture(const picture_layout& layout, color_depth depth, terminal_charset charset,
                  pixel_graphics graphics);
    ~chafa_picture();
    chafa_picture(const chafa_picture&) = delete;
    chafa_picture& operator=(const chafa_picture&) = delete;

    const picture_layout& layout() const { return layout_; }
    pixel_graphics graphics() const { return graphics_; }

    // Symbols: the picture as cells, at the layout's size.
    cell_grid cells(const monitor::image& picture);
    // Sixel or kitty: the bytes of the image, drawn at the cursor.
    std::string image(const monitor::image& picture);

private:
    void draw(const monitor::image& picture);
    struct state;
    std::unique_ptr<state> s_;
    picture_layout layout_;
    pixel_graphics graphics_;
};

}  // namespace host
