// KEYS.EXE: prints each keystroke waiting in the BIOS keyboard buffer as its scan code and
// character in hex ("39 20" for the space bar), one a line, taking them out, so that a
// test can see which keys a program left behind.
#include "platform/dos/bios.h"
#include "platform/dos/dos.h"
#include "platform/pc.h"

extern "C" const bool dos_needs_vga = false;

extern "C" int dos_main() {
    while (pc::key_available()) {
        dos::registers r;  // INT 16h AH = 00h: take the keystroke
        dos::interrupt<0x16>(r);
        pc::console_printf("%02X %02X\n", unsigned(r.eax >> 8) & 0xFF, unsigned(r.eax) & 0xFF);
    }
    return 0;
}
