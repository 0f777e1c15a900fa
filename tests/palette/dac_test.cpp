// Single entries through the ports.
#include "tests/palette/palette_fixture.h"

namespace palette_test {
namespace {

TEST_F(palette_test, single_entries_take_the_index_modulo_256) {
    const struct {
        std::int16_t index;
        int entry;
    } cases[] = {
        {0, 0}, {255, 255}, {256, 0}, {-1, 255}, {511, 255}, {-256, 0}, {300, 44},
    };
    std::uint8_t value = 1;
    for (const auto& c : cases) {
        const std::uint8_t written[3] = {value, std::uint8_t(value + 20), std::uint8_t(value + 40)};
        palette::set_dac_colour(c.index, written);
        EXPECT_EQ(dac(c.entry), (rgb{written[0], written[1], written[2]})) << "index " << c.index;
        std::uint8_t read[3] = {};
        palette::get_dac_colour(c.index, read);
        EXPECT_EQ((rgb{read[0], read[1], read[2]}), dac(c.entry)) << "index " << c.index;
        ++value;
    }
}

// Both open the PEL mask first and go straight to the ports: one index write and three
// data transfers, no retrace wait.
TEST_F(palette_test, single_entries_reset_the_pel_mask_and_do_not_wait) {
    namespace timing = emu::timing;
    const std::uint8_t colour[3] = {10, 20, 30};

    pc::out8(0x3C6, 0x0F);
    picoseconds before = m().now();
    palette::set_dac_colour(7, colour);
    EXPECT_EQ(m().now() - before, 5 * timing::port_write);
    EXPECT_EQ(pc::in8(0x3C6), 0xFF);

    pc::out8(0x3C6, 0x0F);
    std::uint8_t read[3];
    before = m().now();
    palette::get_dac_colour(7, read);
    EXPECT_EQ(m().now() - before, 2 * timing::port_write + 3 * timing::port_read);
    EXPECT_EQ(pc::in8(0x3C6), 0xFF);
    EXPECT_EQ((rgb{read[0], read[1], read[2]}), (rgb{10, 20, 30}));
}

}  // namespace
}  // namespace palette_test
