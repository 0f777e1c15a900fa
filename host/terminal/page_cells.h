// The text page as the terminal's cells: each cell's character, and its colours from the
// DAC as the monitor showed them in that frame. A colour the DAC changed while the frame
// was scanned (the copper bar rewrites entry 0 line by line) is the average of what it
// was over the cell row's 16 scan lines, so the bar sweeps behind the text as a band of
// row backgrounds. Blinking is left out: a blinking cell shows steady.
#pragma once

#include "host/run/page_text.h"
#include "host/terminal/cell_painter.h"
#include "platform/emulated/frame.h"

namespace host {

// A text frame's 80 x 25 cells; an empty grid for a graphics frame.
cell_grid page_cells(const emu::frame& f, color_depth depth);

// The top-left of `page` that fits `columns` x `rows`; when the page does not fit, its last
// row says so instead.
cell_grid fit_page(const cell_grid& page, int columns, int rows);

}  // namespace host
