/*
 * Supplies the test surfaces, reads and writes whole segments byte by byte, and prepares the state
 * each fixture test starts from.
 */
#include "tests/gfx/surface_fixture.h"

namespace gfx_test {

PC_FAR_STATIC(test_surface, 0x10000);
PC_FAR_STATIC(image_area, 0x10000);

segment_bytes read_segment(std::uint16_t segment) {
    segment_bytes bytes(0x10000);
    for (std::uint32_t i = 0; i < bytes.size(); ++i)
        bytes[i] = pc::far_read8({segment, std::uint16_t(i)});
    return bytes;
}

void write_segment(std::uint16_t segment, const segment_bytes& bytes) {
    for (std::uint32_t i = 0; i < bytes.size(); ++i)
        pc::far_write8({segment, std::uint16_t(i)}, bytes[i]);
}

// Seeds 0 and 100 differ at every offset, starting with 1 against 101, so a copied byte can be
// told from an old one.
segment_bytes pattern(std::uint8_t seed) {
    segment_bytes bytes(0x10000);
    for (std::uint32_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(1 + (i * 7 + seed) % 251);
    return bytes;
}

void surface_test::SetUp() {
    m().reset();
    gfx::set_graphics_mode();
    write_segment(test_surface.segment, pattern(0));
    write_segment(pc::graphics_memory.segment, pattern(100));
    // Comes after set_graphics_mode, which makes the screen the target.
    gfx::set_draw_target(test_surface);
}

}  // namespace gfx_test
