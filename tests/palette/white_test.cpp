// The flash to white: its passes, its pauses and the entry it leaves alone.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/palette/palette_fixture.h"
#include "tests/support/bus_log.h"

namespace palette_test {
namespace {

namespace timing = emu::timing;

constexpr std::size_t accesses_per_pass = 255 * 10;  // per entry: both calls' five accesses
constexpr picoseconds pause = std::chrono::milliseconds(15);

// A pass, access by access: each entry read and written back through the ports.
std::vector<std::string> one_pass(const bytes& before, const bytes& after) {
    std::vector<std::string> out;
    char s[16];
    const auto add = [&](const char* what, int port, int value) {
        std::snprintf(s, sizeof s, "%s %03X %02X", what, port, value);
        out.push_back(s);
    };
    for (int i = 0; i < 255; ++i) {
        add("out", 0x3C6, 0xFF);
        add("out", 0x3C7, i);
        for (int c = 0; c < 3; ++c) add("in", 0x3C9, before[std::size_t(3 * i + c)]);
        add("out", 0x3C6, 0xFF);
        add("out", 0x3C8, i);
        for (int c = 0; c < 3; ++c) add("out", 0x3C9, after[std::size_t(3 * i + c)]);
    }
    return out;
}

void load_all(const bytes& colours) {
    write_far(source_palette, colours);
    palette::load_palette(source_palette);
}

TEST_F(palette_test, fade_to_white_runs_all_passes_and_pauses_even_when_already_white) {
    bytes colours(768, 63);
    colours[765] = 5, colours[766] = 6, colours[767] = 7;
    load_all(colours);
    test_support::bus_recorder bus;
    palette::fade_to_white();
    const picoseconds end = m().now();
    ASSERT_EQ(bus.events.size(), 30 * accesses_per_pass);
    const std::vector<std::string> all = bus.text();
    const std::vector<std::string> pass = one_pass(colours, colours);
    for (std::size_t p = 0; p < 30; ++p) {
        ASSERT_TRUE(std::equal(pass.begin(), pass.end(), all.begin() + p * accesses_per_pass))
            << "pass " << p + 1;
        // Nothing but the pause after each pass: 15 ms between its last access and the
        // next pass's first (or the return), less than a microsecond more.
        const picoseconds last = bus.events[(p + 1) * accesses_per_pass - 1].at;
        const picoseconds next = p < 29 ? bus.events[(p + 1) * accesses_per_pass].at : end;
        EXPECT_GE(next - last, pause) << "pass " << p + 1;
        EXPECT_LT(next - last, pause + std::chrono::microseconds(1)) << "pass " << p + 1;
    }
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

    // What the DAC holds as each pass after the first begins, and at the end.
    std::vector<bytes> after_pass;
    std::size_t accesses = 0;
    {
        test_support::bus_recorder bus([&](const emu::bus_event&) {
            if (++accesses % accesses_per_pass == 1 && accesses > 1)
                after_pass.push_back(whole_dac());
        });
        palette::fade_to_white();
    }
    after_pass.push_back(whole_dac());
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
