/*
 * Composes the scene in a buffer beside a parallel array naming the owner of each pixel, then
 * copies both to the screen arrays as the presentations go. The constructor composes the first
 * frame; present_next() shows it whole, then takes the sky and the reflection region by turns, and
 * composes the next frame after each reflection copy. Coverage counters gathered while composing
 * stay pending until a presentation that shows that frame's sky.
 */
#include "tests/frames/scene_model.h"

#include <cstdlib>

#include "intro/assets.h"
#include "platform/pc.h"
#include "tests/support/bounce_cycle.h"

namespace frames {

namespace {

constexpr int width = 320, height = 200;

// Owners of a pixel: these codes, or star_owner + the star's index.
enum : std::uint8_t {
    // Sixty stars take codes 100 to 159, which fit in a byte and keep `>= star_owner` a sufficient
    // test for a star.
    background,
    logo_owner,
    logo_reflection_owner,
    ball_owner,
    ball_reflection_owner,
    star_owner = 100
};

// The scene table: image, top-left corner.
constexpr int logo_x = 72, logo_y = 61;
constexpr int logo_reflection_x = 60, logo_reflection_y = 97;
constexpr int ball_x = 138;
constexpr int ball_reflection_x = 132, ball_reflection_base = 180;  // y = 180 - ball_y

// The presentation regions (x, y, width, height).
constexpr int sky[4] = {0, 0, 320, 97};
// Columns 130 to 154, rows 131 to 198. Rows 97 to 130 lie in neither region, so they keep what the
// first presentation put there.
constexpr int reflection[4] = {130, 131, 25, 68};

// The starfield: kind -> speed, colour.
constexpr int kind_speed[3] = {2, 3, 4};
constexpr int kind_colour[3] = {1, 5, 15};

}  // namespace

scene_model::scene_model()
    : buffer_(width * height),
      buffer_owner_(width * height),
      screen_(width * height),
      screen_owner_(width * height) {
    const auto load = [](image& im, pc::far_ptr at, int w, int h) {
        im.width = w, im.height = h;
        im.pixels.resize(std::size_t(w * h));
        for (int i = 0; i < w * h; ++i)
            im.pixels[std::size_t(i)] = pc::far_read8(pc::far_add(at, std::uint16_t(i)));
    };
    load(logo_, intro::logo_image(), 171, 38);
    load(logo_reflection_, intro::logo_reflection_image(), 199, 36);
    load(ball_, intro::ball_image(), 21, 15);
    load(ball_reflection_, intro::ball_reflection_image(), 24, 18);

    // All stars draw on one std::rand() sequence in the order x, y, kind; another order, or a call
    // in between, gives a different sky.
    for (star& s : stars_) {
        s.x = std::rand() % 320;
        s.y = std::rand() % 100;
        s.kind = std::rand() % 3;
        s.speed = kind_speed[s.kind];
        s.colour = kind_colour[s.kind];
        ++covered_.kinds[s.kind];
    }
    compose(true);
}

void scene_model::blit(const image& im, int x, int y, bool transparent, int owner_code) {
    for (int r = 0; r < im.height; ++r)
        for (int c = 0; c < im.width; ++c) {
            const std::uint8_t v = im.pixels[std::size_t(r * im.width + c)];
            if (transparent && v == 0) continue;
            const std::size_t at = std::size_t((y + r) * width + x + c);
            // The old owner must be read before it is overwritten. Only a pixel that is not zero
            // counts as covering a star.
            if (v != 0 && buffer_owner_[at] >= star_owner) {
                if (owner_code == logo_owner) ++pending_.stars_under_logo;
                if (owner_code == ball_owner) ++pending_.stars_under_ball;
            }
            buffer_[at] = v;
            buffer_owner_[at] = std::uint8_t(owner_code);
        }
}

void scene_model::compose(bool first) {
    pending_ = {};
    std::fill(buffer_.begin(), buffer_.end(), std::uint8_t(0));
    std::fill(buffer_owner_.begin(), buffer_owner_.end(), std::uint8_t(background));
    for (int i = 0; i < 60; ++i) {
        star& s = stars_[i];
        s.x += s.speed;
        if (s.x >= 320) {
            // From 319 a star of speed 2 reaches 321 and counts as an overshoot; from 318 it lands
            // on 320 and wraps uncounted.
            if (s.x > 320) ++pending_.overshooting_wraps;
            s.x = 0;
        }
        buffer_[std::size_t(s.y * width + s.x)] = std::uint8_t(s.colour);
        buffer_owner_[std::size_t(s.y * width + s.x)] = std::uint8_t(star_owner + i);
    }
    blit(logo_, logo_x, logo_y, true, logo_owner);
    // Drawn once: the later copies leave the logo's reflection on the screen, except where its
    // rows 131 and 132 cross the reflection region.
    if (first)
        blit(logo_reflection_, logo_reflection_x, logo_reflection_y, true, logo_reflection_owner);
    blit(ball_, ball_x, ball_y_, true, ball_owner);
    // Transparent in the first frame, which keeps the logo's reflection beneath it; later its
    // zeros are drawn and owned too.
    blit(ball_reflection_, ball_reflection_x, ball_reflection_base - ball_y_, first,
         ball_reflection_owner);
    pending_.lowest_ball_y = pending_.highest_ball_y = ball_y_;
}

// The position follows from the number of calls alone, so none may be skipped or repeated.
void scene_model::advance_bounce() { ball_y_ = test_support::ball_y_after(++bounce_calls_); }

void scene_model::present_next() {
    const auto copy = [&](const int(&r)[4]) {
        for (int y = r[1]; y < r[1] + r[3]; ++y)
            for (int x = r[0]; x < r[0] + r[2]; ++x) {
                const std::size_t at = std::size_t(y * width + x);
                screen_[at] = buffer_[at];
                screen_owner_[at] = buffer_owner_[at];
            }
    };
    const auto count = [&] {  // the composed frame has reached the screen
        covered_.overshooting_wraps += pending_.overshooting_wraps;
        covered_.stars_under_logo += pending_.stars_under_logo;
        covered_.stars_under_ball += pending_.stars_under_ball;
        covered_.lowest_ball_y = std::min(covered_.lowest_ball_y, pending_.lowest_ball_y);
        covered_.highest_ball_y = std::max(covered_.highest_ball_y, pending_.highest_ball_y);
    };
    if (presentations_++ == 0) {
        screen_ = buffer_;
        screen_owner_ = buffer_owner_;
        count();
        return;
    }
    // Once the turns are running, one composed frame supplies a sky copy and then a reflection
    // copy; composing before the reflection copy would mix in the next frame's ball.
    if (sky_next_) {
        copy(sky);
        count();
    } else {
        copy(reflection);
        advance_bounce();
        compose(false);
    }
    sky_next_ = !sky_next_;
}

std::string scene_model::owner(int x, int y) const {
    const std::uint8_t o = screen_owner_[std::size_t(y * width + x)];
    if (o >= star_owner) {
        const star& s = stars_[o - star_owner];
        return "star " + std::to_string(o - star_owner) + " (kind " + std::to_string(s.kind) + ")";
    }
    switch (o) {
        case logo_owner:
            return "logo";
        case logo_reflection_owner:
            return "logo reflection";
        case ball_owner:
            return "ball";
        case ball_reflection_owner:
            return "ball reflection";
        default:
            return "background";
    }
}

}  // namespace frames
