// The flash to white: its passes, its pauses and the entry it leaves alone.
#include "tests/palette/palette_fixture.h"

namespace palette_test {
namespace {

namespace timing = emu::timing;

// A pass reads and writes 255 entries through the ports: per entry the mask and index
// writes of both calls, three data reads and three data writes.
constexpr picoseconds pass_port_time = 255 * (7 * timing::port_write + 3 * timing::port_read);
constexpr picoseconds pause = 15 * timing::ps_per_ms;

void load_all(const bytes& colours) {
    write_far(source_palette, colours);
    palette::load_palette(source_palette);
}

TEST_F(palette_test, fade_to_white_runs_all_passes_and_pauses_even_when_already_white) {
    bytes colours(768, 63);
    colours[765] = 5, colours[766] = 6, colours[767] = 7;
    load_all(colours);
    const picoseconds before = m().now();
    palette::fade_to_white();
    EXPECT_EQ(m().now() - before, 30 * (pass_port_time + pause))
        << "450 ms of pauses plus the ports";
    EXPECT_EQ(whole_dac(), colours);
}

// The DAC is looked at in each pause, after the pass before it has finished.
TEST_F(palette_test, fade_to_white_brightens_by_3_per_pass_up_to_63_and_skips_entry_255) {
    bytes colours(768);
    for (int i = 0; i < 768; ++i) colours[i] = std::uint8_t((i * 11) % 64);
    const std::uint8_t first_entries[] = {58, 57, 0, 63, 1, 60};
    std::copy(std::begin(first_entries), std::end(first_entries), colours.begin());
    colours[765] = 0, colours[766] = 30, colours[767] = 61;
    load_all(colours);

    std::vector<bytes> after_pass;
    const picoseconds start = m().now();
    std::function<void()> look = [&] {
        after_pass.push_back(whole_dac());
        if (after_pass.size() < 30)
            m().set_deadline(start + picoseconds(after_pass.size()) * (pass_port_time + pause) +
                                 pass_port_time + timing::ps_per_ms,
                             look);
    };
    m().set_deadline(start + pass_port_time + timing::ps_per_ms, look);
    palette::fade_to_white();
    ASSERT_EQ(after_pass.size(), 30u);

    const auto component = [&](int pass, int j) { return int(after_pass[pass - 1][j]); };
    EXPECT_EQ(component(1, 0), 63) << "58 takes one pass";
    EXPECT_EQ(component(1, 1), 60) << "57 takes two";
    EXPECT_EQ(component(2, 1), 63);
    EXPECT_EQ(component(20, 2), 60) << "0 takes 21";
    EXPECT_EQ(component(21, 2), 63);
    EXPECT_EQ(component(1, 3), 63) << "63 stays";
    EXPECT_EQ(component(1, 4), 4);
    EXPECT_EQ(component(1, 5), 63);
    bytes expected(colours.begin(), colours.begin() + 765);
    for (int pass = 1; pass <= 30; ++pass) {
        for (int j = 0; j < 765; ++j) {
            expected[j] = expected[j] >= 58 ? 63 : std::uint8_t(expected[j] + 3);
            ASSERT_EQ(component(pass, j), expected[j]) << "pass " << pass << " byte " << j;
        }
        EXPECT_EQ((bytes(after_pass[pass - 1].begin() + 765, after_pass[pass - 1].end())),
                  (bytes{0, 30, 61}));
    }
}

}  // namespace
}  // namespace palette_test
