// FLASHMS.EXE: times the flash to white and its pause by the BIOS's timer ticks. In mode
// 13h, as the intro runs it, each measurement starts as a tick begins: four flashes in a
// row, then the 120 pauses of 15 ms that they make. It prints both in milliseconds at the
// BIOS's 18.2 ticks a second ("flash 2087", "pauses 1812"), then goes back to text mode.
#include <cstdint>

#include "gfx/gfx.h"
#include "palette/palette.h"
#include "platform/dos/dos.h"
#include "platform/pc.h"

extern "C" const bool dos_needs_vga = true;

namespace {

constexpr int flashes = 4;

std::uint32_t ticks() { return pc::far_read32({0x0040, 0x006C}); }

std::uint32_t next_tick() {
    const std::uint32_t before = ticks();
    while (ticks() == before) {
    }
    return ticks();
}

// A tick is 65536 periods of the 1.193182 MHz timer: 54.925 ms.
unsigned ms(std::uint32_t tick_count) { return unsigned(tick_count * 54925 / 1000); }

}  // namespace

extern "C" int dos_main() {
    gfx::set_graphics_mode();
    std::uint32_t start = next_tick();
    for (int i = 0; i < flashes; ++i) palette::fade_to_white();
    const std::uint32_t flash_ticks = ticks() - start;
    start = next_tick();
    for (int i = 0; i < flashes * 30; ++i) pc::delay_ms(15);
    const std::uint32_t pause_ticks = ticks() - start;
    gfx::set_text_mode();
    pc::console_printf("flash %u\npauses %u\n", ms(flash_ticks), ms(pause_ticks));
    return 0;
}
