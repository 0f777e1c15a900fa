// The beam's stretch tables and cursor against the plain arithmetic they stand for: the
// dot at time t is floor((t - epoch) * dot_hz / 1e12), and its line and column give the
// status. Checked at every edge of whole frames, near and far from the epoch, after jumps
// forward and back, and for polls of every kind against read-by-read loops.
#include "platform/emulated/crt.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using emu::crt;
using emu::picoseconds;
namespace timing = emu::timing;

constexpr __int128 ps_per_s = 1'000'000'000'000;
constexpr picoseconds one_ps{1};

// The VGA figures written out, not read from the tables under test.
struct mode_case {
    const timing::crt_mode& crt;
    std::int64_t dot_hz;
    std::uint32_t dots_per_line, dots_shown;
};
const mode_case modes[] = {{timing::mode_13h, 25'175'000, 800, 640},
                           {timing::mode_03h, 28'322'000, 900, 720}};
constexpr std::uint64_t lines = 449;

struct reference {
    const mode_case& m;
    picoseconds epoch;

    std::uint64_t dots_per_frame() const { return lines * m.dots_per_line; }
    // The first time the beam is on dot `d` of the timeline.
    picoseconds time_of_dot(std::uint64_t d) const {
        const __int128 num = __int128(d) * ps_per_s;
        return epoch + picoseconds(std::int64_t((num + m.dot_hz - 1) / m.dot_hz));
    }
    std::uint64_t dot_at(picoseconds t) const {
        return std::uint64_t(__int128((t - epoch).count()) * m.dot_hz / ps_per_s);
    }
    std::uint8_t status(picoseconds t) const {
        const std::uint64_t d = dot_at(t) % dots_per_frame();
        const std::uint64_t line = d / m.dots_per_line, x = d % m.dots_per_line;
        std::uint8_t s = 0;
        if (line >= 400 || x >= m.dots_shown) s |= 0x01;
        if (line == 412 || line == 413) s |= 0x08;
        return s;
    }
    // Reads at t0, t0 + period, ... until one sees (status & mask) == want.
    crt::poll_result poll(picoseconds t0, picoseconds period, std::uint8_t mask,
                          std::uint8_t want) const {
        picoseconds t = t0;
        while ((status(t) & mask) != want) t += period;
        return {t, status(t)};
    }
    // Every dot at which the status changes in frame k, from the frame's own figures.
    std::vector<std::uint64_t> edges(std::uint64_t k) const {
        std::vector<std::uint64_t> e;
        const std::uint64_t base = k * dots_per_frame();
        for (std::uint64_t line = 0; line < 400; ++line) {
            e.push_back(base + line * m.dots_per_line);
            e.push_back(base + line * m.dots_per_line + m.dots_shown);
        }
        e.push_back(base + 412 * m.dots_per_line);
        e.push_back(base + 414 * m.dots_per_line);
        return e;
    }
};

// At every edge, a picosecond either side of it, as reads walking forwards meet them:
// through 2,500 frames in a row (each frame's start is worked out from the last one's; the
// fractions are multiples of 2,000 units, so a remainder that drifts by one a frame shows
// only after a couple of thousand frames), then a few far ones.
TEST(crt, status_at_every_edge_of_near_and_far_frames) {
    std::vector<std::uint64_t> frames;
    for (std::uint64_t k = 0; k < 2'500; ++k) frames.push_back(k);
    for (const std::uint64_t k : {123'457ull, 123'458ull, 9'999'999ull}) frames.push_back(k);
    for (const mode_case& m : modes) {
        for (const picoseconds epoch : {picoseconds(0), picoseconds(1'000'000'123)}) {
            const reference ref{m, epoch};
            crt beam;
            beam.start(m.crt, epoch);
            for (const std::uint64_t k : frames) {
                for (const std::uint64_t d : ref.edges(k)) {
                    const picoseconds t = ref.time_of_dot(d);
                    for (const picoseconds at : {t - one_ps, t, t + one_ps}) {
                        if (at < epoch) continue;
                        ASSERT_EQ(beam.status(at), ref.status(at))
                            << "mode " << m.dots_per_line << " frame " << k << " dot " << d
                            << " at " << (at - t).count();
                    }
                    ASSERT_EQ(beam.dot_at(t), d % ref.dots_per_frame());
                }
                ASSERT_EQ(beam.time_of(k, 0), ref.time_of_dot(k * ref.dots_per_frame()));
                ASSERT_EQ(beam.time_of(k + 1, 412 * m.dots_per_line),
                          ref.time_of_dot((k + 1) * ref.dots_per_frame() + 412 * m.dots_per_line));
            }
        }
    }
}

TEST(crt, status_after_jumps_forward_and_back) {
    std::mt19937_64 random(13);
    for (const mode_case& m : modes) {
        const reference ref{m, picoseconds(777)};
        crt beam;
        beam.start(m.crt, picoseconds(777));
        const picoseconds span = ref.time_of_dot(3 * ref.dots_per_frame());
        for (int i = 0; i < 20'000; ++i) {
            // Mostly within a few frames, sometimes far off; now and then back in time.
            const picoseconds t =
                i % 100 == 0
                    ? picoseconds(random() % (std::uint64_t(1) << 52))
                    : picoseconds(777 + std::int64_t(random() % std::uint64_t(span.count())));
            ASSERT_EQ(beam.status(t), ref.status(t)) << "t " << t.count();
        }
    }
}

// Every kind of wait, the short form and the general one, from random starts in every
// part of the frame, against reads one by one.
TEST(crt, polls_land_on_the_read_a_loop_would) {
    std::mt19937_64 random(31);
    const std::pair<std::uint8_t, std::uint8_t> kinds[] = {
        {0x01, 0x00}, {0x01, 0x01}, {0x08, 0x00}, {0x08, 0x08}, {0x09, 0x00},
        {0x09, 0x01}, {0x09, 0x09}, {0x0B, 0x01}, {0x00, 0x00}, {0x02, 0x00}};
    for (const mode_case& m : modes) {
        const reference ref{m, picoseconds(5'000'000)};
        const picoseconds frame = ref.time_of_dot(ref.dots_per_frame()) - ref.epoch;
        for (int i = 0; i < 400; ++i) {
            const auto [mask, want] = kinds[std::size_t(i) % std::size(kinds)];
            const picoseconds t0 =
                ref.epoch +
                picoseconds(std::int64_t(random() % std::uint64_t((50 * frame).count())));
            const picoseconds period = picoseconds(i % 2 ? 500'000 : 1'000'000);
            const crt::poll_result slow = ref.poll(t0, period, mask, want);
            crt general;
            general.start(m.crt, ref.epoch);
            const crt::poll_result g = period == picoseconds(500'000)
                                           ? general.poll<500'000>(t0, mask, want)
                                           : general.poll<1'000'000>(t0, mask, want);
            ASSERT_EQ(g.at, slow.at) << "mask " << int(mask) << " want " << int(want);
            ASSERT_EQ(g.status, slow.status);
            // The short form, where it takes the wait, agrees; the cursor it leaves too.
            crt near;
            near.start(m.crt, ref.epoch);
            (void)near.status(t0);
            crt::poll_result n{};
            bool taken = false;
            if (near.holds(t0)) {
                if (mask == 0x01 && want == 0x00)
                    taken = near.poll_near<1'000'000, 0x01, 0x00>(t0, n);
                if (mask == 0x01 && want == 0x01)
                    taken = near.poll_near<1'000'000, 0x01, 0x01>(t0, n);
                if (mask == 0x08 && want == 0x00)
                    taken = near.poll_near<1'000'000, 0x08, 0x00>(t0, n);
                if (mask == 0x08 && want == 0x08)
                    taken = near.poll_near<1'000'000, 0x08, 0x08>(t0, n);
            }
            if (taken) {
                const crt::poll_result want_it = ref.poll(t0, picoseconds(1'000'000), mask, want);
                ASSERT_EQ(n.at, want_it.at);
                ASSERT_EQ(n.status, want_it.status);
                ASSERT_EQ(near.status(n.at), want_it.status);
            }
        }
    }
}

// A read that falls exactly on an edge sees the new status: a poll whose reads line up with
// an edge ends on it, one whose reads straddle it a read later.
TEST(crt, a_read_on_an_edge_sees_the_change) {
    for (const mode_case& m : modes) {
        const reference ref{m, picoseconds(0)};
        for (const std::uint64_t frame : {0ull, 3ull, 700ull}) {
            const std::vector<std::uint64_t> edges = ref.edges(frame);
            for (std::size_t e = 1; e < edges.size(); e += 37) {
                const picoseconds edge = ref.time_of_dot(edges[e]);
                const std::uint8_t before = ref.status(edge - one_ps), after = ref.status(edge);
                const std::uint8_t mask = (before ^ after) & 0x01 ? 0x01 : 0x08;
                for (const picoseconds offset : {picoseconds(0), picoseconds(1)}) {
                    const picoseconds t0 = edge - 3 * picoseconds(1'000'000) + offset;
                    crt beam;
                    beam.start(m.crt, picoseconds(0));
                    const crt::poll_result r =
                        beam.poll<1'000'000>(t0, mask, std::uint8_t(after & mask));
                    EXPECT_EQ(r.at, offset != picoseconds(0) ? edge + one_ps : edge)
                        << "edge " << edges[e];
                    EXPECT_EQ(r.status, ref.status(r.at));
                }
            }
        }
    }
}

// A wait for a status the beam never shows ends nowhere, rather than looping.
TEST(crt, a_wait_for_a_status_never_shown_is_reported) {
    crt beam;
    beam.start(timing::mode_03h, picoseconds(0));
    for (const auto& [mask, want] : {std::pair<std::uint8_t, std::uint8_t>{0x09, 0x08},
                                     {0x02, 0x02},
                                     {0x01, 0x03},
                                     {0x00, 0x01}})
        EXPECT_EQ((beam.poll<1'000'000>(picoseconds(1'000), mask, want).at), emu::never)
            << "mask " << int(mask) << " want " << int(want);
}

}  // namespace
