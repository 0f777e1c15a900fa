#include "intro/starfield.h"

#include <cstdlib>

#include "gfx/gfx.h"

namespace intro {

star stars[star_count];
std::int16_t stars_need_init = 1;

namespace {
// The three kinds of star: slow blue, middle magenta, fast white.
constexpr std::int16_t kind_speed[3] = {2, 3, 4};
constexpr std::int16_t kind_colour[3] = {1, 5, 15};
}  // namespace

void init_stars() {
    if (stars_need_init == 0) return;
    stars_need_init = 0;
    for (star& s : stars) {
        // Three draws per star, in this order; rand() never returns a negative number.
        s.x = std::int16_t(std::rand() % 320);
        s.y = std::int16_t(std::rand() % 100);
        const int kind = std::rand() % 3;
        s.speed = kind_speed[kind];
        s.colour = kind_colour[kind];
    }
}

void move_and_plot_stars() {
    for (star& s : stars) {
        s.x = std::int16_t(s.x + s.speed);
        if (s.x >= 320) s.x = 0;  // what went past column 319 is dropped
        gfx::put_pixel(s.x, s.y, std::uint8_t(s.colour));
    }
}

}  // namespace intro
