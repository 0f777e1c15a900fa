// Loads after the retrace wait, the clamping of runs, and blanking.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/palette/palette_fixture.h"
#include "tests/support/bus_log.h"

namespace palette_test {
namespace {

bytes numbered_triples(int triples) {
    bytes b(3 * triples);
    for (int i = 0; i < 3 * triples; ++i) b[i] = std::uint8_t((i * 5 + 1) % 64);
    return b;
}

// Called a microsecond into a retrace, a load lets it end and lands at the next one.
TEST_F(palette_test, loads_wait_for_the_next_retrace_not_the_current_one) {
    const bytes colours = numbered_triples(256);
    write_far(source_palette, colours);
    for (bool range : {false, true}) {
        SetUp();
        gfx::wait_for_retrace();
        const picoseconds retrace = m().now();
        ASSERT_EQ(pc::in8(0x3DA) & 0x08, 0x08);
        test_support::bus_recorder bus;
        range ? palette::load_palette_range(0, 256, source_palette)
              : palette::load_palette(source_palette);
        const char* name = range ? "load_palette_range" : "load_palette";
        // The retrace wait (its end, then the start of the next), then the BIOS's block
        // load: the first index and the 768 components.
        const std::vector<std::string> got = bus.text();
        ASSERT_EQ(got.size(), 2u + 1 + 1 + 768) << name;
        EXPECT_EQ(got[0], "poll 3DA 08=00 -> 01") << name;
        EXPECT_EQ(got[1], "poll 3DA 08=08 -> 09") << name;
        EXPECT_EQ(got[2], "bios 10 1012") << name;
        EXPECT_EQ(got[3], "out 3C8 00") << name;
        for (std::size_t i = 0; i < 768; ++i) {
            char want[16];
            std::snprintf(want, sizeof want, "out 3C9 %02X", colours[i]);
            ASSERT_EQ(got[4 + i], want) << name << " component " << i;
        }
        // The wait ends one frame after the retrace the load was called in, to the
        // spacing of the polling reads.
        EXPECT_NEAR(double((bus.events[1].at - retrace).count()), double(frame_ps.count()),
                    2.0 * double(emu::timing::port_read.count()))
            << name;
        EXPECT_EQ(whole_dac(), colours);
    }
}

TEST_F(palette_test, load_palette_range_loads_only_the_entries_in_the_table) {
    // Entry first + k gets triple k of the run, for every such entry from 0 to 255.
    const struct {
        std::int16_t first, count;
    } cases[] = {
        {16, 16}, {0, 256}, {255, 1}, {10, 0},    {-3, 5},   {250, 10},
        {-5, -2}, {256, 0}, {300, 4}, {-10, 300}, {-300, 2},
    };
    const bytes run = numbered_triples(300);
    write_far(run_area, run);
    for (const auto& c : cases) {
        SetUp();
        bytes expected = whole_dac();
        for (int k = 0; k < c.count; ++k) {
            const int entry = c.first + k;
            if (entry >= 0 && entry < 256) std::copy_n(&run[3 * k], 3, &expected[3 * entry]);
        }
        const picoseconds before = m().now();
        palette::load_palette_range(c.first, c.count, run_area);
        EXPECT_EQ(whole_dac(), expected) << "first " << c.first << " count " << c.count;
        EXPECT_LT(m().now() - before, frame_ps + std::chrono::milliseconds(1))
            << "one retrace wait";
    }
}

TEST_F(palette_test, blank_palette_zeroes_the_work_buffer_and_every_entry) {
    write_far(source_palette, numbered_triples(256));
    palette::fade_in(source_palette);
    ASSERT_NE(read_far(palette::palette_work, 768), bytes(768, 0));
    palette::blank_palette();
    EXPECT_EQ(read_far(palette::palette_work, 768), bytes(768, 0));
    EXPECT_EQ(whole_dac(), bytes(768, 0));
}

}  // namespace
}  // namespace palette_test
