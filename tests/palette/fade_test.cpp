// Fades: 32 loads one retrace apart, the level arithmetic, and the range fades.
#include "tests/palette/palette_fixture.h"

namespace palette_test {
namespace {

// Components that show the rounding: 63 -> 61 and 42 -> 40 (2 below), 21 -> 20 and
// 32 -> 31 (1 below), 1 -> 0 throughout; 127 lies outside the format and still scales.
bytes test_palette() {
    bytes b(768);
    for (int i = 0; i < 768; ++i) b[i] = std::uint8_t((i * 7) % 64);
    const std::uint8_t marked[] = {63, 42, 21, 1, 32, 0, 127};
    std::copy(std::begin(marked), std::end(marked), b.begin());
    return b;
}

std::uint8_t level(int l, std::uint8_t c) { return std::uint8_t((l * c) >> 5); }

// The palettes of the frames shown after a retrace, each as its first dot was scanned.
class frame_palettes {
public:
    explicit frame_palettes(emu::machine& m) : m_(m) {
        gfx::wait_for_retrace();
        start_ = m.now();
        m.set_frame_sink([this](const emu::frame& f) {
            if (!f.memory.empty() && f.start_ps > start_)
                seen_.emplace_back(f.palette.begin(), f.palette.end());
        });
    }
    ~frame_palettes() { m_.set_frame_sink(nullptr); }
    picoseconds start() const { return start_; }
    // Lets the frame after the last load be shown, then hands over what was seen.
    std::vector<bytes> finish() {
        gfx::wait_for_retrace();
        return seen_;
    }

private:
    emu::machine& m_;
    picoseconds start_{};
    std::vector<bytes> seen_;
};

TEST_F(palette_test, fade_in_loads_levels_0_to_31_one_retrace_apart) {
    const bytes source = test_palette();
    write_far(source_palette, source);
    frame_palettes frames(m());
    const std::uint64_t completed = m().frames_completed();
    palette::fade_in(source_palette);
    EXPECT_EQ(m().frames_completed() - completed, 32u) << "32 retrace waits, one level a frame";
    const picoseconds took = m().now() - frames.start();
    EXPECT_GT(took, 32 * frame_ps);
    EXPECT_LT(took, 32 * frame_ps + std::chrono::milliseconds(1));

    // The first frame after the call still shows the old palette; then one level a frame.
    const std::vector<bytes> seen = frames.finish();
    ASSERT_EQ(seen.size(), 33u);
    for (int l = 0; l < 32; ++l) {
        const bytes& p = seen[1 + l];
        EXPECT_EQ(p[0], level(l, 63)) << "level " << l;
        EXPECT_EQ(p[3], 0) << "a component of 1 stays 0, level " << l;
    }
    EXPECT_EQ(seen[1 + 16][0], 31);

    // It ends at level 31, never at the source itself, and leaves the source alone.
    EXPECT_EQ(dac(0), (rgb{61, 40, 20}));
    EXPECT_EQ(dac(1), (rgb{0, 31, 0}));
    bytes work = read_far(palette::palette_work, 768);
    for (int j = 0; j < 768; ++j) ASSERT_EQ(work[j], level(31, source[j])) << "byte " << j;
    EXPECT_EQ(work[6], 123) << "127 scales like any other value";
    EXPECT_EQ(read_far(source_palette, 768), source);
}

TEST_F(palette_test, fade_out_starts_where_fade_in_ends_and_ends_black) {
    const bytes source = test_palette();
    write_far(source_palette, source);
    palette::fade_in(source_palette);
    const bytes end_of_fade_in = whole_dac();

    frame_palettes frames(m());
    palette::fade_out(source_palette);
    const std::vector<bytes> seen = frames.finish();
    ASSERT_EQ(seen.size(), 33u);
    EXPECT_EQ(seen[1], end_of_fade_in);
    EXPECT_EQ(seen[2][0], level(30, 63));
    EXPECT_EQ(whole_dac(), bytes(768, 0));
    EXPECT_EQ(read_far(palette::palette_work, 768), bytes(768, 0));
    EXPECT_EQ(read_far(source_palette, 768), source);
}

TEST_F(palette_test, range_fades_touch_only_their_entries_and_the_start_of_the_work_buffer) {
    const bytes run = test_palette();
    write_far(run_area, run);
    const bytes work_fill(768, 0x55);
    // (first, count) as passed, then the entries and run triples that are really faded.
    const struct {
        std::int16_t first, count;
        int entry, triple, faded;
    } cases[] = {
        {16, 16, 16, 0, 16}, {40, 1, 40, 0, 1}, {7, 0, 7, 0, 0},
        {0, 256, 0, 0, 256}, {-3, 5, 0, 3, 2},  {250, 10, 250, 0, 6},
        {0, 300, 0, 0, 256}, {9, -4, 9, 0, 0},  {300, 5, 0, 0, 0},
    };
    for (bool in : {true, false}) {
        for (const auto& c : cases) {
            SetUp();
            write_far(palette::palette_work, work_fill);
            const bytes past_work = read_far(pc::far_add(palette::palette_work, 768), 1024);
            const bytes dac_before = whole_dac();
            const picoseconds before = m().now();
            in ? palette::fade_in_range(c.first, c.count, run_area)
               : palette::fade_out_range(c.first, c.count, run_area);
            const picoseconds took = m().now() - before;
            EXPECT_GT(took, 31 * frame_ps) << "32 loads even when nothing is left to fade";
            EXPECT_LT(took, 32 * frame_ps + std::chrono::milliseconds(1));

            bytes expected_dac = dac_before, expected_work = work_fill;
            for (int k = 0; k < 3 * c.faded; ++k) {
                const std::uint8_t v = in ? level(31, run[3 * c.triple + k]) : 0;
                expected_work[k] = v;
                expected_dac[3 * c.entry + k] = v & 0x3F;  // the DAC keeps 6 bits
            }
            const auto label = [&] {
                return ::testing::Message()
                       << (in ? "fade_in_range " : "fade_out_range ") << c.first << ", " << c.count;
            };
            EXPECT_EQ(whole_dac(), expected_dac) << label();
            EXPECT_EQ(read_far(palette::palette_work, 768), expected_work) << label();
            EXPECT_EQ(read_far(pc::far_add(palette::palette_work, 768), 1024), past_work)
                << label();
            EXPECT_EQ(read_far(run_area, 768), run) << label();
        }
    }
}

}  // namespace
}  // namespace palette_test
