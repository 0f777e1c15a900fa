// The machine contract: everything the intro may ask of the PC it runs on.
//
// gfx/, palette/ and intro/ include this header and nothing else of the machine.
// platform/emulated/ implements it on the host; a DOS build would implement it
// with IN/OUT instructions, INT 10h/16h and segment overrides.
#pragma once

#include <cstdint>
#include <cstring>

namespace pc {

// ---- Far memory -------------------------------------------------------------
// A real-mode address. Offset arithmetic wraps at 64 KiB, as on the 8086.
struct far_ptr {
    std::uint16_t segment;
    std::uint16_t offset;
};

constexpr far_ptr graphics_memory{0xA000, 0};  // mode 13h: 320 x 200, a byte per pixel
constexpr far_ptr text_memory{0xB800, 0};      // mode 03h: 80 x 25 cells, character then attribute

namespace detail {
// Base of the emulated 1 MiB address space (plus the 64 KiB past it that FFFF:xxxx reaches).
extern std::uint8_t* const memory_base;
inline std::uint8_t* linear(far_ptr p) {
    return memory_base + (std::uint32_t(p.segment) << 4) + p.offset;
}
}  // namespace detail

// Inline: the drawing library moves whole surfaces through these every frame.
inline far_ptr far_add(far_ptr p, std::uint16_t bytes) {
    return {p.segment, std::uint16_t(p.offset + bytes)};
}
inline std::uint8_t far_read8(far_ptr p) { return *detail::linear(p); }
inline void far_write8(far_ptr p, std::uint8_t v) { *detail::linear(p) = v; }
inline std::uint32_t far_read32(far_ptr p) {
    std::uint32_t v;
    std::memcpy(&v, detail::linear(p), 4);
    return v;
}
inline void far_write32(far_ptr p, std::uint32_t v) { std::memcpy(detail::linear(p), &v, 4); }

// String moves, as REP STOSD and REP MOVSD make them: `dwords` double-words at ascending
// offsets, each offset wrapping inside its segment like any other.
inline void far_fill32(far_ptr dst, std::uint32_t value, std::uint16_t dwords) {
    if (dst.offset + 4u * dwords <= 0x10000u) {
        std::uint8_t* d = detail::linear(dst);
        if (value == (value & 0xFF) * 0x01010101u) {  // one colour in all four bytes
            std::memset(d, int(value & 0xFF), 4u * dwords);
            return;
        }
        for (std::uint32_t i = 0; i < dwords; ++i) std::memcpy(d + 4 * i, &value, 4);
        return;
    }
    for (; dwords != 0; --dwords, dst = far_add(dst, 4)) far_write32(dst, value);
}
inline void far_copy32(far_ptr dst, far_ptr src, std::uint16_t dwords) {
    const std::uint8_t* s = detail::linear(src);
    std::uint8_t* d = detail::linear(dst);
    const std::uint32_t bytes = 4u * dwords;
    const bool wraps = dst.offset + bytes > 0x10000u || src.offset + bytes > 0x10000u;
    const bool overlaps = d != s && d < s + bytes && s < d + bytes;  // ascending order would show
    if (!wraps && !overlaps) {
        std::memmove(d, s, bytes);
        return;
    }
    for (; dwords != 0; --dwords, dst = far_add(dst, 4), src = far_add(src, 4))
        far_write32(dst, far_read32(src));
}

// Reserves `bytes` of static memory that begin at offset 0 of a segment of their own,
// zeroed, or filled from `initial` when it is not null. Called only while the program
// loads (from the initialisers of namespace-scope constants, see PC_FAR_STATIC).
far_ptr reserve_far_static(std::uint32_t bytes, const void* initial);

// Declares a static far buffer: `PC_FAR_STATIC(offscreen_buffer, 64000);`
#define PC_FAR_STATIC(name, bytes) \
    const ::pc::far_ptr name = ::pc::reserve_far_static((bytes), nullptr)
// Declares static far data with initial contents: `PC_FAR_DATA(asset_block, bytes, sizeof bytes);`
#define PC_FAR_DATA(name, data, bytes) \
    const ::pc::far_ptr name = ::pc::reserve_far_static((bytes), (data))

// ---- I/O ports --------------------------------------------------------------
std::uint8_t in8(std::uint16_t port);
std::uint16_t in16(std::uint16_t port);  // port in the low byte, port + 1 in the high byte
void out8(std::uint16_t port, std::uint8_t value);

// Reads the port until (value & mask) == want, exactly as a loop of IN instructions
// would, and returns the last value read. No time-out.
std::uint8_t in8_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want);
std::uint16_t in16_until(std::uint16_t port, std::uint16_t mask, std::uint16_t want);

// ---- Processor ----------------------------------------------------------------
void disable_interrupts();  // CLI
void enable_interrupts();   // STI: a pending keyboard interrupt is served at once

// ---- Video BIOS (INT 10h) ---------------------------------------------------------
void bios_set_video_mode(std::uint8_t mode);  // AH = 00h: 13h or 03h
// AX = 1012h: loads `count` entries from `first` on, three bytes each (red, green, blue).
void bios_set_dac_block(std::uint16_t first, std::uint16_t count, far_ptr table);

// ---- DOS console and timer ----------------------------------------------------------
// printf to standard output: the console's rules when it is the console, raw bytes when
// it is redirected. Returns what printf returns.
int console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool key_available();  // INT 16h AH = 01h: a keystroke waits; it is not removed
void delay_ms(std::uint16_t ms);

}  // namespace pc
