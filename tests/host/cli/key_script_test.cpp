// The key-script grammar: presses, their moments and holds, and what is wrong with bad ones.
#include "host/cli/key_script.h"

#include <gtest/gtest.h>

namespace {

using host::time_spec;
// Short units so that expected moments read like the script: "20.5s" is 20'500 * ms, kept in whole
// picoseconds with no rounding.
constexpr emu::picoseconds s = std::chrono::seconds(1), ms = std::chrono::milliseconds(1);

// What one entry must parse to, flattened so that a test can write it as a single braced row.
struct press {
    int code;
    bool extended;
    time_spec when;
    emu::picoseconds hold_ps;
};

// The list must match in length and order. ASSERT leaves only this helper, not the calling test,
// so the scripts after a failing one are still checked; the script text in each message tells
// which one failed.
void expect_script(const char* script, std::vector<press> want) {
    const auto r = host::parse_key_script(script);
    ASSERT_TRUE(r.ok()) << script << ": " << r.error;
    // Checked before the loop, which indexes r.value by the length of want.
    ASSERT_EQ(r.value.size(), want.size()) << script;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const host::key_press& got = r.value[i];
        EXPECT_EQ(got.key.code, want[i].code) << script << " #" << i;
        EXPECT_EQ(got.key.extended, want[i].extended) << script << " #" << i;
        EXPECT_EQ(got.when, want[i].when) << script << " #" << i;
        EXPECT_EQ(got.hold_ps, want[i].hold_ps) << script << " #" << i;
    }
}

TEST(key_script, reads_presses_in_the_order_written) {
    // Neither entry has a "+" part, so both get the default hold of 100 ms.
    expect_script("space@9s,esc@20.5s", {{0x39, false, time_spec::at_time(9 * s), 100 * ms},
                                         {0x01, false, time_spec::at_time(20'500 * ms), 100 * ms}});
    // The f makes 630 a frame number, which is kept as a frame and not turned into a time.
    expect_script("space@f630", {{0x39, false, time_spec::at_frame(630), 100 * ms}});
    expect_script("esc@20s+2s", {{0x01, false, time_spec::at_time(20 * s), 2 * s}});
    // Key names ignore case here too, and the arrow carries the extended flag that tells it from
    // kp8, also 0x48.
    expect_script("Up@1500ms+250ms", {{0x48, true, time_spec::at_time(1500 * ms), 250 * ms}});
    expect_script("esc@f10+1.5s", {{0x01, false, time_spec::at_frame(10), 1500 * ms}});
    // Later presses may come first in the text: the order is kept, not sorted.
    expect_script("a@2s,b@1s", {{0x1E, false, time_spec::at_time(2 * s), 100 * ms},
                                {0x30, false, time_spec::at_time(1 * s), 100 * ms}});
}

TEST(key_script, spaces_around_the_parts_do_not_matter) {
    // Blanks and a tab are dropped around the commas, "@" and "+", so this reads the same as
    // "space@9s,esc@20s+2s".
    expect_script("  space @ 9s ,\tesc@ 20s + 2s  ",
                  {{0x39, false, time_spec::at_time(9 * s), 100 * ms},
                   {0x01, false, time_spec::at_time(20 * s), 2 * s}});
}

TEST(key_script, an_empty_script_presses_nothing) {
    // Only a script that is blank as a whole is accepted; once there is a comma, an empty entry on
    // either side of it is an error.
    for (const char* script : {"", "   "}) {
        const auto r = host::parse_key_script(script);
        EXPECT_TRUE(r.ok()) << r.error;
        EXPECT_TRUE(r.value.empty());
    }
}

TEST(key_script, a_bad_entry_is_named_with_its_number_and_the_problem) {
    // Entries are numbered from 1, and empty ones count. The first "@" ends the key and the first
    // "+" ends the time, so a second one stays in the text reported as bad: "9s@10s" and "2s+1s".
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"spcae@9s", "key script entry 1 \"spcae@9s\": unknown key \"spcae\""},
        {"space@9s,,esc@20s", "key script entry 2 is empty"},
        {"space@9s,", "key script entry 2 is empty"},
        {",space@9s", "key script entry 1 is empty"},
        {"space@9s, esc", "key script entry 2 \"esc\": no \"@\" before the time"},
        {"@9s", "entry 1 \"@9s\": no key before \"@\""},
        {"space@", "entry 1 \"space@\": bad time \"\": empty"},
        {"space@9", "bad time \"9\": no unit"},
        {"space@-1s", "bad time \"-1s\": negative"},
        {"space@9s@10s", "bad time \"9s@10s\""},
        {"esc@20s+", "entry 1 \"esc@20s+\": no hold after \"+\""},
        {"esc@20s+f3", "hold: bad duration \"f3\": frames are not a length of time"},
        {"esc@20s+2", "hold: bad duration \"2\": no unit (m, s or ms)"},
        {"esc@20s+0ms", "a hold of 0"},
        {"esc@20s+2s+1s", "bad duration \"2s+1s\""},
        {"a@1s,b@2s,c@3x", "key script entry 3 \"c@3x\": bad time \"3x\": unknown unit \"x\""},
    };
    for (const auto& c : cases) {
        const auto r = host::parse_key_script(c.script);
        ASSERT_FALSE(r.ok()) << c.script << " was accepted";
        // Searches for a part of the message, since several rows give only the piece that matters
        // to them.
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.script << ": " << r.error;
        // The error has to stay on one line, whatever the script was.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

}  // namespace
