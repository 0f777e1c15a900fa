// The ball's bounce: a low hop and a high hop, two rows up and three down a frame.
#include "intro/bounce.h"

namespace intro {

std::int16_t ball_y = 48;
std::int16_t bounce_phase = 0;
std::int16_t bounce_step = 3;

void advance_bounce() {
    if (bounce_phase == 0) {  // low hop, rising
        ball_y = std::int16_t(ball_y - (bounce_step - 1));
        if (ball_y <= 22) bounce_phase = 1;
    }
    if (bounce_phase == 1) {  // low hop, falling
        ball_y = std::int16_t(ball_y + bounce_step);
        if (ball_y >= 50) ball_y = 48, bounce_phase = 2;
    }
    if (bounce_phase == 2) {  // high hop, rising
        ball_y = std::int16_t(ball_y - (bounce_step - 1));
        if (ball_y <= 2) bounce_phase = 3;
    }
    if (bounce_phase == 3) {  // high hop, falling
        ball_y = std::int16_t(ball_y + bounce_step);
        if (ball_y >= 50) ball_y = 48, bounce_phase = 0;
    }
}

}  // namespace intro
