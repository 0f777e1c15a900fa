// Sixty single-pixel stars drifting right across the upper part of the scene, at three
// speeds, each speed with its own colour.
#pragma once

#include <cstdint>

namespace intro {

struct star {
    std::int16_t x;       // column, 0..319
    std::int16_t y;       // row, 0..99; never changes
    std::int16_t speed;   // columns a frame: 2, 3 or 4
    std::int16_t colour;  // 1, 5 or 15
};

constexpr int star_count = 60;

extern star stars[star_count];
extern std::int16_t stars_need_init;

// Places the stars from the C library's generator, never seeded, so the field is the
// same on every run. Only the first call does anything.
void init_stars();
// Moves every star one step right (wrapping to column 0) and plots it into the target.
void move_and_plot_stars();

}  // namespace intro
