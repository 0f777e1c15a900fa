// The live raster against the plain one: after every frame of a sequence that changes
// memory, the DAC (between frames and during one), the text state and the mode, its
// picture is what rasterize() draws, and every pixel that moved lies in what it reports.
#include "monitor/live_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/live_check.h"

namespace {

const monitor::font& test_font() {
    static const monitor::font f = [] {
        monitor::glyph_rows rows{};
        for (int c = 0; c < 256; ++c)
            for (int line = 0; line < 16; ++line)
                rows[std::size_t(c)][line] = std::uint8_t(c ^ line);
        return monitor::font_from_rows(rows);
    }();
    return f;
}

// A frame with nothing blank in it, for either mode. Palette components stay within six bits
// (component 10 is 70 & 3Fh = 6), and memory climbs slowly and wraps at 256 (byte 100 is 1300 >> 3
// = 162). A DAC entry's red is 21 times its number modulo 64, so entries whose low six bits differ
// have different colours, which the single-byte steps below rely on.
emu::frame frame_of(std::uint8_t mode) {
    emu::frame f;
    f.mode = mode;
    f.dots_per_line = mode == pc::mode_graphics_320x200 ? 800 : 900;
    for (int i = 0; i < 768; ++i) f.palette[std::size_t(i)] = std::uint8_t(i * 7 & 0x3F);
    f.text.attribute_palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    // 64000 is one byte per pixel of 320x200; 4000 is a character and an attribute byte for each
    // of 80x25 cells.
    f.memory.assign(mode == pc::mode_graphics_320x200 ? 64000 : 4000, 0);
    for (std::size_t i = 0; i < f.memory.size(); ++i) f.memory[i] = std::uint8_t(i * 13 >> 3);
    return f;
}

// The reference picture: the whole frame drawn afresh by rasterize(), with no memory of earlier
// frames, then packed as 0x00RRGGBB to compare with the live picture. A full magenta DAC entry
// {63, 0, 63} becomes FF00FFh.
std::vector<std::uint32_t> packed(const emu::frame& f) {
    monitor::image img;
    EXPECT_TRUE(monitor::rasterize(f, test_font(), img));
    std::vector<std::uint32_t> out(std::size_t(img.width) * img.height);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::uint32_t(img.rgb[3 * i]) << 16 | std::uint32_t(img.rgb[3 * i + 1]) << 8 |
                 img.rgb[3 * i + 2];
    return out;
}

// `change` edits the frame the previous step left behind, so the steps build on each other and
// their order matters. `any_changed` says whether the picture should differ from the previous
// step's.
struct step {
    std::string what;
    std::function<void(emu::frame&)> change;
    bool any_changed;
};

TEST(live_raster, follows_the_raster_and_reports_what_moved) {
    const std::vector<step> steps = {
        {"graphics, first", [](emu::frame& f) { f = frame_of(pc::mode_graphics_320x200); }, true},
        {"the same again", [](emu::frame&) {}, false},
        {"one byte", [](emu::frame& f) { f.memory[320 * 50 + 7] ^= 0xFF; }, true},
        {"the same after it", [](emu::frame&) {}, false},
        {"two ends of a row",
         [](emu::frame& f) { f.memory[320 * 10] ^= 1, f.memory[320 * 10 + 319] ^= 1; }, true},
        {"a DAC write mid-frame",
         [](emu::frame& f) {
             f.changes = {{800 * 2 * 100 + 2 * 200, f.memory[320 * 100 + 200], {63, 0, 63}}};
         },
         true},
        {"the same write again", [](emu::frame&) {}, false},
        {"a byte after the write",
         [](emu::frame& f) { f.memory[320 * 100 + 260] = f.memory[320 * 100 + 200]; }, true},
        {"the write one dot later", [](emu::frame& f) { f.changes[0].dot += 1; }, true},
        {"no write, a palette entry", [](emu::frame& f) { f.changes.clear(), f.palette[30] ^= 1; },
         true},
        {"PEL mask", [](emu::frame& f) { f.pel_mask = 0x0F; }, true},
        {"text, first", [](emu::frame& f) { f = frame_of(pc::mode_text_80x25); }, true},
        {"text, the same", [](emu::frame&) {}, false},
        {"a character",
         [](emu::frame& f) {
             f.memory[2 * (80 * 12 + 40)] ^= 0x55, f.memory[2 * (80 * 12 + 40) + 1] = 0x1F;
         },
         true},
        {"the cursor", [](emu::frame& f) { f.text.cursor_on = !f.text.cursor_on; }, true},
        {"blinking off", [](emu::frame& f) { f.text.blink_on = !f.text.blink_on; }, true},
        {"line graphics",
         [](emu::frame& f) {
             // C5h is in the range whose ninth dot copies the eighth, and its eighth dot is lit on
             // even lines, so toggling line graphics is sure to move pixels in this cell.
             f.memory[2 * (80 * 3 + 3)] = 0xC5, f.memory[2 * (80 * 3 + 3) + 1] = 0x1F;
             f.text.line_graphics = !f.text.line_graphics;
         },
         true},
        {"a copper-bar write",
         [](emu::frame& f) {
             f.changes = {{900 * 200 + 450, 0, {40, 0, 40}}};
         },
         true},
        {"back to graphics", [](emu::frame& f) { f = frame_of(pc::mode_graphics_320x200); }, true},
    };
    // One live raster lives through all the steps, since what it carries from frame to frame is
    // what is being tested.
    monitor::live_raster live;
    emu::frame f;
    std::vector<std::uint32_t> before;
    for (const step& s : steps) {
        s.change(f);
        ASSERT_TRUE(live.update(f, test_font())) << s.what;
        const std::vector<std::uint32_t> want = packed(f);
        const monitor::packed_image& got = live.picture();
        ASSERT_EQ(got.pixels, want) << s.what;
        const bool moved = before != want;
        // Checks the step list itself: a step that was meant to move pixels but did not would
        // prove nothing about the live raster.
        EXPECT_EQ(moved, s.any_changed) << s.what << ": the fixture should show it";
        EXPECT_EQ(live.any_changed(), moved) << s.what;
        // A new picture size, on the first frame or after a mode switch, leaves nothing to compare
        // pixel by pixel, so every row must be reported whole.
        if (before.size() != want.size()) {
            ASSERT_EQ(live.changed().size(), got.height) << s.what;
            for (const monitor::row_change& c : live.changed())
                EXPECT_EQ(c, monitor::row_change::all(std::int32_t(got.width))) << s.what;
        } else {
            // Runs include both their ends. Only a moved pixel outside every run of its row fails
            // here; reporting more than moved is allowed.
            for (std::uint32_t y = 0; y < got.height; ++y)
                for (std::uint32_t x = 0; x < got.width; ++x) {
                    const std::size_t i = std::size_t(y) * got.width + x;
                    if (before[i] == want[i]) continue;
                    bool covered = false;
                    const monitor::row_change& c = live.changed()[y];
                    for (int r = 0; r < c.count; ++r)
                        covered = covered || (c.runs[r].first <= std::int32_t(x) &&
                                              std::int32_t(x) <= c.runs[r].last);
                    ASSERT_TRUE(covered) << s.what << ": pixel " << x << "," << y;
                }
        }
        before = want;
    }
}

// Random frames, mostly text: cells, attributes, the cursor, blinking, the attribute
// palette, the PEL mask and DAC writes between frames, in the blanking (a copper bar) and
// along displayed lines; now and then the same frame again, or the other mode.
TEST(live_raster, follows_the_raster_through_random_frames) {
    // The fixed seed makes a failing step number reproducible.
    std::mt19937 random(1313);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    monitor::live_raster live;
    emu::frame f = frame_of(pc::mode_text_80x25);
    std::vector<std::uint32_t> before;
    for (int step = 0; step < 500; ++step) {
        const bool text = f.mode == pc::mode_text_80x25;
        const std::uint32_t dpl = text ? 900 : 800;
        switch (pick(12)) {
            case 0:
                break;  // the same again
            case 1:
            case 2:
                for (int n = pick(4); n >= 0; --n)
                    f.memory[std::size_t(pick(int(f.memory.size())))] = std::uint8_t(random());
                break;
            case 3:
                f.text.cursor_on = !f.text.cursor_on;
                // Row 25 and column 80 lie just past the page, so a cursor outside it is drawn
                // from time to time as well.
                if (pick(2))
                    f.text.cursor_row = std::uint8_t(pick(26)),
                    f.text.cursor_col = std::uint8_t(pick(81));
                // Start and end are drawn independently, so start may come after end, which shows
                // no cursor.
                if (pick(4) == 0)
                    f.text.cursor_start = std::uint8_t(pick(16)),
                    f.text.cursor_end = std::uint8_t(pick(16));
                break;
            case 4:
                f.text.blink_on = !f.text.blink_on;
                if (pick(4) == 0) f.text.blink_enabled = !f.text.blink_enabled;
                break;
            case 5:
                if (pick(3) == 0)
                    f.text.attribute_palette[std::size_t(pick(16))] = std::uint8_t(pick(64));
                else if (pick(2))
                    f.text.line_graphics = !f.text.line_graphics;
                else
                    f.pel_mask = pick(3) ? 0xFF : std::uint8_t(random());
                break;
            case 6:
            case 7: {  // a bar of one entry written in the blanking of line after line
                f.changes.clear();
                const std::uint32_t first = std::uint32_t(pick(400)),
                                    lines = std::uint32_t(1 + pick(127));
                const std::uint8_t entry =
                    pick(3) ? 0 : f.text.attribute_palette[std::size_t(pick(16))];
                // These writes come out in ascending dot order without a sort: the latest for line
                // l is at l * dpl + 819, before the earliest for the next line at l * dpl + dpl +
                // 720.
                for (std::uint32_t l = first; l < std::min(first + lines, 400u); ++l)
                    f.changes.push_back({l * dpl + 720 + std::uint32_t(pick(100)),
                                         entry,
                                         {std::uint8_t(l % 64), 0, std::uint8_t((l * 3) % 64)}});
                break;
            }
            case 8: {  // writes anywhere in the frame, some along displayed lines
                f.changes.clear();
                for (int n = pick(6); n > 0; --n)
                    f.changes.push_back(
                        {std::uint32_t(pick(int(400 * dpl))),
                         std::uint8_t(pick(3) ? pick(8) : pick(256)),
                         {std::uint8_t(pick(64)), std::uint8_t(pick(64)), std::uint8_t(pick(64))}});
                // Keeps the list in dot order, as in every frame these tests build. Writes on the
                // same dot may end up in either order, but both rasters are given the same list.
                std::sort(f.changes.begin(), f.changes.end(),
                          [](const emu::dac_change& a, const emu::dac_change& b) {
                              return a.dot < b.dot;
                          });
                break;
            }
            case 9:
                f.changes.clear();
                if (pick(2)) {
                    f.palette[std::size_t(pick(768))] = std::uint8_t(pick(64));
                    break;
                }
                // A write on an edge of a displayed line: its first or last dot, or the
                // first or last of its blanking.
                for (const std::uint32_t at : {0u, 1u, 718u, 719u, 720u, dpl - 1}) {
                    if (pick(2)) continue;
                    // A graphics line displays 640 dots, so there the four right-hand positions
                    // all become 640, the first dot of the blanking.
                    const std::uint32_t x = text ? at : std::min(at, 640u);
                    f.changes.push_back({std::uint32_t(pick(400)) * dpl + x, 0, {63, 63, 0}});
                }
                std::sort(f.changes.begin(), f.changes.end(),
                          [](const emu::dac_change& a, const emu::dac_change& b) {
                              return a.dot < b.dot;
                          });
                break;
            case 10:
                if (pick(8) == 0) {
                    const emu::frame other =
                        frame_of(text ? pc::mode_graphics_320x200 : pc::mode_text_80x25);
                    // Only the mode, line length and memory are replaced; palettes, PEL mask and
                    // text state carry over into the other mode. The DAC writes are dropped
                    // because their dots were counted with the old line length.
                    f.mode = other.mode, f.dots_per_line = other.dots_per_line,
                    f.memory = other.memory;
                    f.changes.clear();
                }
                break;
            // Most other cases leave the DAC writes in place, so the same writes often recur over
            // changed memory or text state; this one ends them.
            default:
                f.changes.clear();
                break;
        }
        ASSERT_TRUE(live.update(f, test_font())) << "step " << step;
        ASSERT_TRUE(test_support::live_matches(live, f, test_font(), before)) << "step " << step;
    }
}

// After a refused frame the live raster must start over. The last frame equals the first, so a
// raster that still remembered it would report no change; instead all 200 rows have to come back
// whole.
TEST(live_raster, forgets_everything_on_a_frame_it_cannot_show) {
    monitor::live_raster live;
    ASSERT_TRUE(live.update(frame_of(pc::mode_graphics_320x200), test_font()));
    emu::frame odd = frame_of(pc::mode_graphics_320x200);
    // Memory and line length stay those of a good graphics frame, so the mode alone causes the
    // refusal.
    odd.mode = 0x12;
    EXPECT_FALSE(live.update(odd, test_font()));
    EXPECT_EQ(live.picture().width, 0u);
    ASSERT_TRUE(live.update(frame_of(pc::mode_graphics_320x200), test_font()));
    EXPECT_TRUE(live.any_changed());
    ASSERT_EQ(live.changed().size(), 200u);
    EXPECT_EQ(live.changed()[0], monitor::row_change::all(320));
}

}  // namespace
