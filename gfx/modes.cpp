// Switching between the graphics mode and the text mode.
#include "gfx/gfx.h"

namespace gfx {

void set_graphics_mode() {
    pc::bios_set_video_mode(pc::mode_graphics_320x200);
    draw_target = screen.segment;
}

void set_text_mode() { pc::bios_set_video_mode(pc::mode_text_80x25); }

}  // namespace gfx
