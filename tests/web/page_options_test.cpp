// The page's URL parameters, read with the command line's own parsers.
#include "web/page_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/emulated/timing.h"

namespace {

using std::nullopt;
using web::parse_page_options;

TEST(page_options, nothing_given_runs_in_real_time_with_the_users_keys_only) {
    // The arguments are the keys, stop, pace and embed parameters in that order. nullopt means the
    // parameter is absent, which differs from an empty string: an empty stop, pace or embed is
    // refused in the last test.
    const auto o = parse_page_options(nullopt, nullopt, nullopt, nullopt);
    ASSERT_TRUE(o) << o.error;
    EXPECT_TRUE(o.value.keys.empty());
    EXPECT_FALSE(o.value.stop);
    EXPECT_EQ(o.value.pacing, web::pace::real_time);
    EXPECT_FALSE(o.value.embedded);
}

TEST(page_options, values_mean_what_they_mean_on_the_command_line) {
    // The space after the comma is accepted, and "+2s" sets how long esc is held, not a second
    // press.
    const auto o = parse_page_options("space@8s, esc@16.5s+2s", "f630", "fast", "1");
    ASSERT_TRUE(o) << o.error;
    // Fatal on a mismatch, because the lines below index both entries.
    ASSERT_EQ(o.value.keys.size(), 2u);
    EXPECT_EQ(o.value.keys[0].key.code, 0x39);
    EXPECT_EQ(o.value.keys[0].when, host::time_spec::at_time(8 * emu::timing::second));
    EXPECT_EQ(o.value.keys[1].key.code, 0x01);
    EXPECT_EQ(o.value.keys[1].hold_ps, 2 * emu::timing::second);
    // The "f" prefix makes 630 a frame number, so this stop is compared with at_frame, where
    // "12.5s" below gives at_time.
    EXPECT_EQ(o.value.stop, host::time_spec::at_frame(630));
    EXPECT_EQ(o.value.pacing, web::pace::fast);
    EXPECT_TRUE(o.value.embedded);

    // Unlike an empty stop, an empty key script is valid. The fraction in 12.5s has to survive as
    // exactly 12,500 ms.
    const auto t = parse_page_options("", "12.5s", "real", "0");
    ASSERT_TRUE(t) << t.error;
    EXPECT_TRUE(t.value.keys.empty()) << "an empty script presses nothing";
    EXPECT_EQ(t.value.stop, host::time_spec::at_time(std::chrono::milliseconds(12'500)));
    EXPECT_EQ(t.value.pacing, web::pace::real_time);
    EXPECT_FALSE(t.value.embedded);
}

TEST(page_options, a_refused_value_is_named_by_its_parameter) {
    // embed comes last, after error, and defaults to absent so that rows about the other
    // parameters can leave it out.
    struct bad {
        std::optional<std::string> keys, stop, pace;
        std::string error;
        std::optional<std::string> embed = nullopt;
    };
    const bad cases[] = {
        {"space", nullopt, nullopt, "keys: key script entry 1 \"space\": no \"@\" before the time"},
        {"space@8s,,esc@9s", nullopt, nullopt, "keys: key script entry 2 is empty"},
        {nullopt, "", nullopt, "stop: bad time \"\": empty"},
        {nullopt, "12", nullopt,
         "stop: bad time \"12\": no unit (m, s, ms, or f before a frame number)"},
        {nullopt, nullopt, "", "pace: \"\" is not real or fast"},
        {nullopt, nullopt, "Fast", "pace: \"Fast\" is not real or fast"},
        {nullopt, nullopt, nullopt, "embed: \"\" is not 0 or 1", ""},
        {nullopt, nullopt, nullopt, "embed: \"yes\" is not 0 or 1", "yes"},
        // The first bad one is the one reported.
        {"nokey@1s", "soon", "slow", "keys: key script entry 1 \"nokey@1s\": unknown key \"nokey\"",
         "2"},
    };
    // The checks in the loop are non-fatal, so one failing row does not hide the rest. Messages
    // are compared whole, so rewording one in a parser means changing its row here.
    for (const bad& c : cases) {
        const auto o = parse_page_options(c.keys, c.stop, c.pace, c.embed);
        EXPECT_FALSE(o);
        EXPECT_EQ(o.error, c.error);
    }
}

}  // namespace
