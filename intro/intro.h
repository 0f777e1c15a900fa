// The intro: the graphics phase (the logo scene, fade-in, bounce, flash to white) and
// then the text phase (the advertisement page and the copper bar behind it).
#pragma once

#include <cstdint>

namespace intro {

// The whole script, from the mode switch to the return to DOS. Always returns 0.
int main();

// The ball's bounce: the row of its top edge and where it is in its two hops.
extern std::int16_t ball_y;
extern std::int16_t bounce_phase;
extern std::int16_t bounce_step;  // rows down per iteration; up is one less

void advance_bounce();

// The two parts of the buffer that the frame loop presents (x, y, width, height).
struct region {
    std::int16_t x, y, width, height;
};
constexpr region sky_region{0, 0, 320, 97};
constexpr region reflection_region{130, 131, 25, 68};

}  // namespace intro
