// The stars are placed once: a second init_stars changes nothing and draws no number.
#include "intro/starfield.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/emulated/machine.h"

namespace {

TEST(init_stars, places_once_and_a_second_call_changes_nothing) {
    emu::the_machine().reset();
    std::srand(1);  // the generator's initial state, as at program load
    intro::init_stars();
    EXPECT_EQ(intro::stars_need_init, 0);
    intro::star placed[intro::star_count];
    std::memcpy(placed, intro::stars, sizeof placed);
    intro::init_stars();
    EXPECT_EQ(std::memcmp(placed, intro::stars, sizeof placed), 0);
    const int next = std::rand();
    std::srand(1);
    for (int i = 0; i < 3 * intro::star_count; ++i) std::rand();  // x, y and kind per star
    EXPECT_EQ(next, std::rand()) << "the second call drew from the generator";
}

}  // namespace
