// The intro's script: every step in its order, with the scene's positions as they are.
#include "gfx/gfx.h"
#include "intro/assets.h"
#include "intro/bounce.h"
#include "intro/copper_bar.h"
#include "intro/intro.h"
#include "intro/page.h"
#include "intro/starfield.h"
#include "palette/palette.h"
#include "platform/pc.h"

namespace intro {

namespace {

// The two parts of the buffer that the frame loop presents (x, y, width, height).
struct region {
    std::int16_t x, y, width, height;
};
constexpr region sky_region{0, 0, 320, 97};
constexpr region reflection_region{130, 131, 25, 68};

void draw_logo() { gfx::blit_transparent(72, 61, logo_width, logo_height, logo_image()); }
void draw_ball() { gfx::blit_transparent(138, ball_y, ball_width, ball_height, ball_image()); }

void show(const region& r) { gfx::show_rect_synced(r.x, r.y, r.width, r.height); }

// Presents the frame composed last time, then composes the next one. Only the two
// regions reach the screen: everything else keeps what the first frame put there.
void frame_loop_iteration() {
    advance_bounce();
    show(sky_region);
    show(reflection_region);
    gfx::clear_target(0);
    move_and_plot_stars();
    draw_logo();
    draw_ball();
    // Nothing lies under the reflection in a cleared buffer, so an opaque copy will do.
    gfx::blit(132, std::int16_t(180 - ball_y), ball_reflection_width, ball_reflection_height,
              ball_reflection_image());
}

}  // namespace

int main() {
    // Graphics set-up.
    gfx::set_graphics_mode();
    palette::blank_palette();
    gfx::set_draw_target(gfx::screen);
    gfx::clear_target(0);
    gfx::set_draw_target(gfx::offscreen_buffer);
    gfx::clear_target(0);
    init_stars();

    // The first frame, shown whole while every colour is still black, then faded in.
    move_and_plot_stars();
    draw_logo();
    gfx::blit_transparent(60, 97, logo_reflection_width, logo_reflection_height,
                          logo_reflection_image());
    draw_ball();
    gfx::blit_transparent(132, std::int16_t(180 - ball_y), ball_reflection_width,
                          ball_reflection_height, ball_reflection_image());
    gfx::show_target_synced();
    palette::fade_in(asset_palette());

    while (!pc::key_available()) frame_loop_iteration();

    // Leaving: the last presented frame flashes to white, then back to text.
    gfx::set_draw_target(gfx::screen);
    palette::fade_to_white();
    gfx::set_text_mode();

    print_page();
    return run_copper_bar();
}

}  // namespace intro
