// What this terminal gets: its colours, its characters, how the graphics show, and whether
// frames are wrapped in synchronized output. Each is what the options ask, else what the
// environment (COLORTERM, TERM, the locale) and libchafa's terminal database say, else
// what the terminal answers when asked (a sixel terminal says so in its device attributes).
#pragma once

#include "host/cli/options.h"
#include "host/terminal/cell_painter.h"
#include "host/terminal/chafa_picture.h"

namespace host {

struct terminal_choice {
    color_depth depth = color_depth::indexed_16;
    terminal_charset charset = terminal_charset::ascii;
    pixel_graphics graphics = pixel_graphics::symbols;
    bool synchronized = true;  // mode 2026: terminals that lack it ignore it
};

// From the options and the environment `envp` alone.
terminal_choice choose_terminal(const options& o, char** envp);

}  // namespace host
