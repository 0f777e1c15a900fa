// The machine contract: everything the intro may ask of the PC it runs on.
//
// gfx/, palette/ and intro/ include this header and nothing else of the machine. Each
// platform implements it: platform/emulated/ on the host, platform/dos/ on a real PC.
// A platform may give some calls inline bodies in its own pc_inline.h, which the build
// puts on the include path (platform/<name>/include/); the contract is what is written here.
#pragma once

#include <cstdint>

#include "platform/video_modes.h"

namespace pc {

// ---- Far memory -------------------------------------------------------------
// A real-mode address. Offset arithmetic wraps at 64 KiB, as on the 8086.
struct far_ptr {
    std::uint16_t segment;
    std::uint16_t offset;
};

constexpr far_ptr graphics_memory{0xA000, 0};  // mode 13h: 320 x 200, a byte per pixel
constexpr far_ptr text_memory{0xB800, 0};      // mode 03h: 80 x 25 cells, character then attribute

// The same segment, `bytes` further on; the offset wraps inside the segment.
constexpr far_ptr far_add(far_ptr p, std::uint16_t bytes) {
    return {p.segment, std::uint16_t(p.offset + bytes)};
}

// One byte or one double-word (little-endian) at segment:offset. A double-word at
// offset FFFDh and above reads or writes past the segment's end, as the 386 does in
// real mode with a 32-bit operand (the program never does that).
std::uint8_t far_read8(far_ptr p);
void far_write8(far_ptr p, std::uint8_t value);
std::uint32_t far_read32(far_ptr p);
void far_write32(far_ptr p, std::uint32_t value);

// String moves, as REP STOSD and REP MOVSD make them with the direction flag clear:
// `dwords` double-words at ascending offsets, each offset wrapping inside its segment like
// any other, one double-word after the other (an overlapping copy shows that order).
void far_fill32(far_ptr dst, std::uint32_t value, std::uint16_t dwords);
void far_copy32(far_ptr dst, far_ptr src, std::uint16_t dwords);

// Reserves `bytes` (at most 64 KiB) of static memory that begin at offset 0 of a segment
// of their own, zeroed, or filled from `initial` when it is not null. Called only while the
// program loads (from the initialisers of namespace-scope constants, see PC_FAR_STATIC).
far_ptr reserve_far_static(std::uint32_t bytes, const void* initial);

// Declares a static far buffer: `PC_FAR_STATIC(offscreen_buffer, 64000);`
#define PC_FAR_STATIC(name, bytes) \
    const ::pc::far_ptr name = ::pc::reserve_far_static((bytes), nullptr)
// Declares static far data with initial contents: `PC_FAR_DATA(asset_block, bytes, sizeof bytes);`
#define PC_FAR_DATA(name, data, bytes) \
    const ::pc::far_ptr name = ::pc::reserve_far_static((bytes), (data))

// ---- I/O ports --------------------------------------------------------------
// Port numbers and status bits are in platform/ports.h.
std::uint8_t in8(std::uint16_t port);    // IN AL, DX
std::uint16_t in16(std::uint16_t port);  // IN AX, DX: port in the low byte, port + 1 in the high
void out8(std::uint16_t port, std::uint8_t value);  // OUT DX, AL

// Reads the port until (value & mask) == want, exactly as a loop of IN instructions
// would, and returns the last value read. No time-out.
std::uint8_t in8_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want);
std::uint16_t in16_until(std::uint16_t port, std::uint16_t mask, std::uint16_t want);

// ---- Processor ----------------------------------------------------------------
void disable_interrupts();  // CLI
void enable_interrupts();   // STI: a pending keyboard or timer interrupt is served at once

// ---- Video BIOS (INT 10h) ---------------------------------------------------------
// AH = 00h: mode 13h or 03h, in force on return, with the mode's default colours in the
// DAC, its memory cleared and (text) the cursor at row 0, column 0.
void bios_set_video_mode(std::uint8_t mode);
// AX = 1012h: loads `count` entries from `first` on, three bytes each (red, green, blue),
// from `table` (ES:DX); the entries are loaded on return.
void bios_set_dac_block(std::uint16_t first, std::uint16_t count, far_ptr table);

// ---- DOS console and timer ----------------------------------------------------------
// printf to standard output. On the console: newline to column 0 of the next row, tabs
// to the next multiple of 8, wrap after column 79, unbuffered. Redirected to a file or a
// pipe: the bytes, with each newline written as CR LF, flushed when the program ends.
// Returns what printf returns.
int console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool key_available();             // INT 16h AH = 01h: a keystroke waits; it is not removed
void delay_ms(std::uint16_t ms);  // returns after about `ms` milliseconds

}  // namespace pc

// The platform's inline bodies for some of the calls above (see the top of this file).
#include "pc_inline.h"
