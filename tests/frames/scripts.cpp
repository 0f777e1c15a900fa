/*
 * Keeps the table of key scripts with the frames worth pinning, plays a script through the intro,
 * and reduces a frame to a printable fingerprint. A test looks a script up by name, passes it to
 * run_script and gets the frames through its callback, where each can be hashed and the hash
 * printed as hex. The table is one static object, so a script found in it stays valid for later
 * calls.
 */
#include "tests/frames/scripts.h"

#include <cstdio>
#include <cstdlib>

#include "intro/intro.h"

namespace frames {

namespace {
// Scan codes of the PC keyboard's set 1.
constexpr emu::key space{0x39, false};
constexpr emu::key esc{0x01, false};
}  // namespace

// Key times and instants belong together: a frame lasts about 14.27 ms, so the key at 6500 ms
// falls at frame 455.6, and 456 is the last presentation before it. Moving a key shifts the
// instants that follow.
const std::vector<script>& scripts() {
    // Frame numbers count from power-on; the first scene frame is 3. In the frame loop
    // each composed frame reaches the screen in two refreshes, the sky first.
    static const std::vector<script> all = {
        {"early",
         {{space, 100 * ms, 100 * ms}, {esc, 2000 * ms, 100 * ms}},
         {
             {2, "cleared screen, palette black"},
             {3, "first frame, shown while black"},
             {19, "fade-in, about halfway"},
             {34, "fade-in, level 30"},
             {35, "fade-in at 31/32, no loop iteration; the flash begins in the frame"},
             {45, "flash, halfway"},
             {58, "flash, white"},
             {70, "text mode, before the page"},
             {71, "the page, first copper frame"},
             {72, "copper"},
             {100, "copper"},
             {135, "copper, a cycle on"},
             {143, "the page after Esc"},
         }},
        {"late",
         {{space, 6500 * ms, 100 * ms}, {esc, 9500 * ms, 100 * ms}},
         {
             {3, "first frame, shown while black"},
             {19, "fade-in, about halfway"},
             {35, "fade-in at 31/32"},
             {37, "loop: the first frame again"},
             {38, "loop: sky with the ball at 46"},
             {39, "loop: reflection with the ball at 46"},
             {44, "loop: a star wraps past 320"},
             {156, "loop: second bounce cycle begins"},
             {162, "loop: before two stars wrap"},
             {163, "loop: before two stars wrap, reflection"},
             {164, "loop: two stars wrap past 320"},
             {178, "loop: top of the low hop"},
             {196, "loop: lowest point"},
             {197, "loop: lowest point, reflection"},
             {240, "loop: top of the high hop"},
             {270, "loop: end of the cycle"},
             {272, "loop: cycle closes at 48"},
             {456, "loop: last presentation before the key"},
             {460, "flash, early"},
             {476, "flash, white"},
             {493, "the page, first copper frame"},
             {494, "copper"},
             {525, "copper, quarter cycle"},
             {557, "copper, half cycle"},
             {621, "copper, a cycle on"},
             {668, "the page after Esc"},
         }},
    };
    return all;
}

// Compares the text, not the pointers, and gives nullptr for an unknown name, so callers check
// before use.
const script* find_script(std::string_view name) {
    for (const script& s : scripts())
        if (name == s.name) return &s;
    return nullptr;
}

int run_script(const script& s, const std::function<void(const emu::frame&)>& on_frame) {
    return test_support::run_intro_with_keys(s.keys, emu::console_target::screen, on_frame).status;
}

std::uint64_t hash_frame(const emu::frame& f) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&](const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<const std::uint8_t*>(p)[i]) * 1099511628211ull;
    };
    // Feeds the low `bytes` bytes of v, lowest first, so the hash does not depend on the host's
    // byte order: 800 in 4 bytes goes in as 20 03 00 00 hex.
    const auto mix_int = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const std::uint8_t b = std::uint8_t(v >> 8 * i);
            mix(&b, 1);
        }
    };
    mix_int(f.mode, 1);
    mix_int(f.dots_per_line, 4);
    mix_int(f.pel_mask, 1);
    mix(f.palette.data(), f.palette.size());
    // The count goes in before the entries, so lists of different lengths cannot run into the data
    // after them.
    mix_int(f.changes.size(), 4);
    // Field by field, because hashing the whole struct could take in padding bytes.
    for (const emu::dac_change& c : f.changes) {
        mix_int(c.dot, 4);
        mix_int(c.index, 1);
        mix(c.rgb, 3);
    }
    mix_int(f.memory.size(), 4);
    mix(f.memory.data(), f.memory.size());
    // Outside this text mode the text state is left out, so it cannot alter a graphics frame's
    // hash.
    if (f.mode == pc::mode_text_80x25) {
        const emu::text_state& t = f.text;
        mix(t.attribute_palette.data(), t.attribute_palette.size());
        mix_int(t.overscan, 1);
        mix_int(t.blink_enabled, 1);
        mix_int(t.line_graphics, 1);
        mix_int(t.cursor_row, 1);
        mix_int(t.cursor_col, 1);
        mix_int(t.cursor_start, 1);
        mix_int(t.cursor_end, 1);
        mix_int(t.cursor_on, 1);
        mix_int(t.blink_on, 1);
    }
    return h;
}

// Sixteen digits and the terminator fill the 17 bytes; leading zeros keep the width fixed, so 0x1f
// ends in 1f after fourteen zeros.
std::string hex(std::uint64_t h) {
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
    return s;
}

}  // namespace frames
