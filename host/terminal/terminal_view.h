// What the terminal shows of each frame, as the bytes that bring it there from what it
// showed before: the graphics through libchafa, fitted at 4:3 to the terminal's top left;
// the page as 80 x 25 text cells. A change of mode or size clears the screen first.
#pragma once

#include <memory>
#include <string>

#include "host/terminal/cell_painter.h"
#include "host/terminal/chafa_picture.h"
#include "host/terminal/terminal_choice.h"
#include "host/terminal/terminal_tty.h"
#include "monitor/font.h"
#include "monitor/image.h"
#include "platform/emulated/frame.h"

namespace host {

class terminal_view {
public:
    terminal_view(const terminal_choice& choice, const terminal_size& size,
                  const monitor::font& glyphs);

    // The bytes for frame `f`; "" when the terminal shows it already.
    std::string frame(const emu::frame& f);
    // The terminal has a new size: the next frame is drawn whole at it.
    void resize(const terminal_size& size);
    // The screen was cleared or drawn over: the next frame is drawn whole.
    void forget();

private:
    void graphics(const emu::frame& f, std::string& out);
    terminal_choice choice_;
    terminal_size size_;
    const monitor::font& glyphs_;
    cell_painter painter_;
    std::unique_ptr<chafa_picture> picture_;
    monitor::image pixels_;
    int shown_mode_ = -1;  // the mode the screen shows, -1 after forget()
};

}  // namespace host
