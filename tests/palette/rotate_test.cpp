// Rotations: one entry per call, in the caller's buffer, loaded straight from it.
#include "tests/palette/palette_fixture.h"

namespace palette_test {
namespace {

// All twelve components differ, so a single misplaced byte shows up in a comparison; they also
// stay below 64 and so fit the DAC's 6 bits unchanged.
const rgb P{1, 2, 3}, Q{4, 5, 6}, R{7, 8, 9}, S{10, 11, 12};

bytes triples(std::initializer_list<rgb> colours) {
    bytes b;
    for (const rgb& c : colours) b.insert(b.end(), c.begin(), c.end());
    return b;
}

using rotate_fn = void (*)(std::int16_t, std::int16_t, pc::far_ptr);

// A rotation changes both the caller's buffer and the DAC, so both are compared. From P Q R, left
// takes the first triple to the end (Q R P) and right takes the last to the front (R P Q).
TEST_F(palette_test, rotations_move_the_run_one_entry_and_load_it_from_the_buffer) {
    const struct {
        const char* name;
        rotate_fn rotate;
        bytes after;
    } cases[] = {
        {"left", palette::rotate_palette_left, triples({Q, R, P, S})},
        {"right", palette::rotate_palette_right, triples({R, P, Q, S})},
    };
    for (const auto& c : cases) {
        SetUp();
        write_far(run_area, triples({P, Q, R, S}));
        c.rotate(20, 3, run_area);
        EXPECT_EQ(read_far(run_area, 12), c.after) << c.name << ": the run moves, S past it stays";
        EXPECT_EQ((triples({dac(20), dac(21), dac(22)})),
                  bytes(c.after.begin(), c.after.begin() + 9))
            << c.name;
    }
}

TEST_F(palette_test, rotations_cycle_back_to_the_start) {
    const bytes start = triples({P, Q, R, S});
    write_far(run_area, start);
    palette::rotate_palette_left(0, 4, run_area);
    palette::rotate_palette_right(0, 4, run_area);
    EXPECT_EQ(read_far(run_area, 12), start) << "left then right";
    for (rotate_fn rotate : {palette::rotate_palette_left, palette::rotate_palette_right}) {
        // Four calls bring a run of four back to its original order, so the second function starts
        // from the same buffer as the first.
        for (int i = 0; i < 4; ++i) rotate(0, 4, run_area);
        EXPECT_EQ(read_far(run_area, 12), start) << "count calls";
    }
}

// Runs of one entry or none, and runs that reach past the table: only the entries in the
// table turn, and a run of nothing still makes its one load after a retrace wait.
TEST_F(palette_test, short_and_clamped_runs_rotate_only_what_lies_in_the_table) {
    // Triple k belongs to entry first + k, and triples without an entry stay put. With first -1
    // and count 3, P has no entry while Q and R belong to entries 0 and 1 and swap, giving P R Q
    // S. No case turns more than two triples, so left and right agree. The last two fields are the
    // first entry loaded and how many; when loaded is 0 the entry has no effect.
    const struct {
        std::int16_t first, count;
        bytes left, right;
        int entry, loaded;
    } cases[] = {
        {30, 1, triples({P, Q, R, S}), triples({P, Q, R, S}), 30, 1},
        {30, 0, triples({P, Q, R, S}), triples({P, Q, R, S}), 30, 0},
        {30, -2, triples({P, Q, R, S}), triples({P, Q, R, S}), 30, 0},
        {254, 4, triples({Q, P, R, S}), triples({Q, P, R, S}), 254, 2},
        {-1, 3, triples({P, R, Q, S}), triples({P, R, Q, S}), 0, 2},
        {-2, 4, triples({P, Q, S, R}), triples({P, Q, S, R}), 0, 2},
        {256, 2, triples({P, Q, R, S}), triples({P, Q, R, S}), 0, 0},
    };
    for (const auto& c : cases) {
        for (bool left : {true, false}) {
            SetUp();
            write_far(run_area, triples({P, Q, R, S}));
            const bytes dac_before = whole_dac();
            const picoseconds before = m().now();
            (left ? palette::rotate_palette_left : palette::rotate_palette_right)(c.first, c.count,
                                                                                  run_area);
            const auto label = ::testing::Message()
                               << (left ? "left " : "right ") << c.first << ", " << c.count;
            EXPECT_EQ(read_far(run_area, 12), left ? c.left : c.right) << label;
            bytes expected = dac_before;
            const bytes& after = left ? c.left : c.right;
            // Triples that fall before entry 0 are passed over when picking the expected DAC
            // bytes: for first -1, skip is 1 and entry 0 takes its components from after[3] on.
            const int skip = c.first < 0 ? -c.first : 0;
            for (int k = 0; k < 3 * c.loaded; ++k) expected[3 * c.entry + k] = after[3 * skip + k];
            EXPECT_EQ(whole_dac(), expected) << label;
            const picoseconds took = m().now() - before;
            EXPECT_GT(took, picoseconds(0)) << label;
            EXPECT_LT(took, frame_ps + std::chrono::milliseconds(1))
                << label << ": one retrace wait";
        }
    }
}

}  // namespace
}  // namespace palette_test
