// The ball's bounce: the row of its top edge and where it is in its two hops.
#pragma once

#include <cstdint>

namespace intro {

extern std::int16_t ball_y;
extern std::int16_t bounce_phase;
extern std::int16_t bounce_step;  // rows down per iteration; up is one less

// One frame's move. Four tests in a row, so that a change of state moves the ball in the
// same call (except from 3 back to 0, whose test has already been passed).
void advance_bounce();

}  // namespace intro
