// The graphics phase's screen as the scene table and the starfield rules say it must be,
// worked out here independently of the program: where each image goes, the bounce, the
// stars from the C library's generator (x, y, kind drawn in that order), their steps and
// their wrap, the drawing order, and which region reaches the screen at each retrace.
// Every pixel also records what put it there, so that a difference can be explained.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace frames {

class scene_model {
public:
    // Draws the stars' places from the generator, which must be in its initial state.
    scene_model();

    // The screen after `presentations` presentations: 0 is the cleared screen, 1 the
    // first frame shown whole, then the sky region and the reflection region of each
    // iteration of the frame loop in turn.
    const std::vector<std::uint8_t>& screen() const { return screen_; }
    int presentations() const { return presentations_; }
    void present_next();

    // What put the screen's pixel (x, y) there: "background", "logo", "star 12 (kind 1)"...
    std::string owner(int x, int y) const;

    // What the states presented so far have shown, so a test can tell that a run did
    // exercise each rule.
    struct coverage {
        int kinds[3] = {0, 0, 0};    // stars of each kind
        int overshooting_wraps = 0;  // a star went past 320 and restarted at column 0
        int stars_under_logo = 0;    // a star's pixel that the logo covered
        int stars_under_ball = 0;    // a star's pixel that the ball covered
        int lowest_ball_y = 99, highest_ball_y = -1;  // rows of the ball's top edge
    };
    const coverage& covered() const { return covered_; }

private:
    struct star {
        int x, y, speed, colour, kind;
    };
    struct image {
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
    };

    void compose(bool first);
    void blit(const image& im, int x, int y, bool transparent, int owner_code);
    void advance_bounce();

    image logo_, logo_reflection_, ball_, ball_reflection_;
    star stars_[60];
    int ball_y_ = 48;
    std::size_t bounce_calls_ = 0;
    std::vector<std::uint8_t> buffer_, buffer_owner_, screen_, screen_owner_;
    int presentations_ = 0;
    bool sky_next_ = true;        // in the loop: the sky region is the next to be presented
    coverage covered_, pending_;  // pending_: of the composed buffer, not yet presented
};

}  // namespace frames
