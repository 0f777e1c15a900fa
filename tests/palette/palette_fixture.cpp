/*
 * Far-memory copies go byte by byte through 16-bit offsets, whole_dac gathers 256 three-byte
 * entries into 768 bytes, and SetUp resets the shared machine before choosing the graphics mode,
 * so table tests call it again to start each case fresh.
 */
#include "tests/palette/palette_fixture.h"

namespace palette_test {

PC_FAR_STATIC(source_palette, 768);
PC_FAR_STATIC(run_area, 4096);

bytes read_far(pc::far_ptr p, std::uint16_t n) {
    bytes b(n);
    for (std::uint16_t i = 0; i < n; ++i) b[i] = pc::far_read8(pc::far_add(p, i));
    return b;
}

void write_far(pc::far_ptr p, const bytes& b) {
    for (std::size_t i = 0; i < b.size(); ++i)
        pc::far_write8(pc::far_add(p, std::uint16_t(i)), b[i]);
}

rgb dac(int index) {
    rgb c;
    emu::the_machine().dac_entry(std::uint8_t(index), c.data());
    return c;
}

bytes whole_dac() {
    bytes b;
    for (int i = 0; i < 256; ++i) {
        const rgb c = dac(i);
        b.insert(b.end(), c.begin(), c.end());
    }
    return b;
}

void palette_test::SetUp() {
    m().reset();
    gfx::set_graphics_mode();
}

}  // namespace palette_test
