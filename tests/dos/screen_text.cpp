// SCREEN.EXE: prints the BIOS's video mode ("mode 03") and then the text screen's rows
// from the top down to the cursor's row, trailing blanks dropped, so that a test can read
// what a program left on a text screen: at B000h for the monochrome mode 07h, else B800h.
#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/pc.h"

extern "C" const bool dos_needs_vga = false;

extern "C" int dos_main() {
    const pc::far_ptr bios_data{0x0040, 0};
    const std::uint8_t mode = pc::far_read8(pc::far_add(bios_data, 0x49));
    const std::uint8_t columns = pc::far_read8(pc::far_add(bios_data, 0x4A));
    const std::uint8_t cursor_row = pc::far_read8(pc::far_add(bios_data, 0x51));
    pc::console_printf("mode %02X\n", unsigned(mode));
    const pc::far_ptr screen{std::uint16_t(mode == 0x07 ? 0xB000 : 0xB800), 0};
    for (std::uint8_t row = 0; row <= cursor_row; ++row) {
        char line[256];
        std::uint16_t length = 0;
        for (std::uint8_t column = 0; column < columns; ++column) {
            const auto at = std::uint16_t(2 * (row * columns + column));
            const char c = char(pc::far_read8(pc::far_add(screen, at)));
            line[column] = c == 0 ? ' ' : c;
            if (line[column] != ' ') length = std::uint16_t(column + 1);
        }
        line[length] = 0;
        pc::console_printf("%s\n", line);
    }
    return 0;
}
