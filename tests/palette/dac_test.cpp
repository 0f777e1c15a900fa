// Single entries through the ports.
#include "tests/palette/palette_fixture.h"
#include "tests/support/bus_log.h"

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

// Both open the PEL mask first and go straight to the ports: the mask, the index and
// three data transfers, no retrace wait and nothing else.
TEST_F(palette_test, single_entries_open_the_pel_mask_first_and_go_straight_to_the_ports) {
    const std::uint8_t colour[3] = {10, 20, 30};
    pc::out8(0x3C6, 0x0F);
    {
        test_support::bus_recorder bus;
        palette::set_dac_colour(263, colour);  // entry 7
        EXPECT_EQ(bus.text(), (std::vector<std::string>{"out 3C6 FF", "out 3C8 07", "out 3C9 0A",
                                                        "out 3C9 14", "out 3C9 1E"}));
    }
    EXPECT_EQ(dac(7), (rgb{10, 20, 30}));

    pc::out8(0x3C6, 0x0F);
    std::uint8_t read[3];
    test_support::bus_recorder bus;
    palette::get_dac_colour(7, read);
    EXPECT_EQ(bus.text(), (std::vector<std::string>{"out 3C6 FF", "out 3C7 07", "in 3C9 0A",
                                                    "in 3C9 14", "in 3C9 1E"}));
    EXPECT_EQ((rgb{read[0], read[1], read[2]}), (rgb{10, 20, 30}));
}

}  // namespace
}  // namespace palette_test
