// Switching between the graphics mode and the text mode.
#include "gfx/gfx.h"

namespace gfx {

namespace {
constexpr std::uint8_t mode_graphics_320x200 = 0x13;
constexpr std::uint8_t mode_text_80x25 = 0x03;
}  // namespace

void set_graphics_mode() {
    pc::bios_set_video_mode(mode_graphics_320x200);
    draw_target = screen.segment;
}

void set_text_mode() { pc::bios_set_video_mode(mode_text_80x25); }

}  // namespace gfx
