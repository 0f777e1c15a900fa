/*
 * Maps RGB colours to what a terminal can show and writes them as SGR parameters. nearest() packs
 * or matches a colour for one depth, and append_sgr_color() decodes that value again. The value
 * does not record its depth, so both calls must be given the same one.
 */
#include "host/terminal/terminal_colors.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace host {

namespace {

// The VGA's 16 text colours in ANSI order (ANSI's red is the VGA's 4, its blue the VGA's 1).
constexpr rgb8 ansi_16[16] = {
    {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},    {0, 0, 170},   {170, 0, 170},
    {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},   {85, 255, 85}, {255, 255, 85},
    {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
};

// xterm's cube steps.
constexpr std::uint8_t cube_step[6] = {0, 95, 135, 175, 215, 255};

// Squared distance is enough for comparing and avoids a root. The channels are promoted to int
// before subtracting, so a negative difference is fine, and the largest sum, 195075, fits.
int distance(rgb8 a, rgb8 b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// On a tie the lower step stays: 115 is 20 away from both 95 and 135 and gives 95.
int nearest_step(std::uint8_t v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(cube_step[i] - v) < std::abs(cube_step[best] - v)) best = i;
    return best;
}

void append_number(std::string& out, int n) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

}  // namespace

term_color nearest(rgb8 c, color_depth depth) {
    switch (depth) {
        case color_depth::truecolor:
            return term_color(c.r) << 16 | term_color(c.g) << 8 | c.b;
        case color_depth::indexed_16: {
            int best = 0;
            for (int i = 1; i < 16; ++i)
                if (distance(c, ansi_16[i]) < distance(c, ansi_16[best])) best = i;
            return best;
        }
        case color_depth::indexed_256: {
            // Squared distance adds up channel by channel, so the nearest step in each channel
            // gives the nearest colour of the whole cube.
            const int r = nearest_step(c.r), g = nearest_step(c.g), b = nearest_step(c.b);
            const rgb8 cube{cube_step[r], cube_step[g], cube_step[b]};
            // The grey ramp is 8, 18, ... 238, and subtracting 3 rather than 8 rounds to the
            // nearest level. An average of 128 gives level 12, value 128 and index 244. The clamp
            // holds near-black at level 0 and near-white at 23.
            const int grey_level = std::clamp(((c.r + c.g + c.b) / 3 - 3) / 10, 0, 23);
            const std::uint8_t v = std::uint8_t(8 + 10 * grey_level);
            const rgb8 grey{v, v, v};
            // On a tie the cube wins.
            if (distance(c, grey) < distance(c, cube)) return 232 + grey_level;
            // Pure red has steps 5, 0, 0 and becomes 16 + 180 = 196.
            return 16 + 36 * r + 6 * g + b;
        }
    }
    return 0;
}

// Writes the parameters alone. The caller supplies the opening escape, the closing 'm' and any ';'
// between two colours, so both can share one sequence.
void append_sgr_color(std::string& out, term_color c, bool background, color_depth depth) {
    switch (depth) {
        case color_depth::truecolor:
            out += background ? "48;2;" : "38;2;";
            append_number(out, c >> 16 & 0xFF), out += ';';
            append_number(out, c >> 8 & 0xFF), out += ';';
            append_number(out, c & 0xFF);
            return;
        case color_depth::indexed_256:
            out += background ? "48;5;" : "38;5;";
            append_number(out, c & 0xFF);
            return;
        case color_depth::indexed_16:
            // Colours 8 to 15 use the separate bright ranges: colour 9 is 91 as foreground and 101
            // as background, while colour 3 is 33 and 43.
            append_number(out,
                          (c < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + (c & 7));
            return;
    }
}

}  // namespace host
