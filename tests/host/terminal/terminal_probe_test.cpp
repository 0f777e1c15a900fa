#include "host/terminal/terminal_probe.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(terminal_probe, reads_what_the_answers_say) {
    struct answer_case {
        std::string_view bytes;
        bool answered, sixel, synchronized;
        std::string_view other;
    };
    const answer_case cases[] = {
        {"", false, false, false, ""},
        {"\x1b[?1;2c", true, false, false, ""},                              // a VT100
        {"\x1b[?2026;0$y\x1b[?63;1;2;4;6;9;15;22c", true, true, false, ""},  // xterm -ti vt340
        {"\x1b[?2026;2$y\x1b[?62;22c", true, false, true, ""},
        {"\x1b[?2026;1$y\x1b[?4;22c", true, false, true, ""},  // 4 as the class is no sixel
        {"a\x1b[?64;4c ", true, true, false, "a "},            // keys typed meanwhile are kept
        {"\x1b[?2026;2$y", false, false, true, ""},            // no device attributes yet
    };
    for (const answer_case& c : cases) {
        const terminal_answers a = read_answers(c.bytes);
        EXPECT_EQ(a.answered, c.answered) << c.bytes.substr(1);
        EXPECT_EQ(a.sixel, c.sixel) << c.bytes.substr(1);
        EXPECT_EQ(a.synchronized, c.synchronized) << c.bytes.substr(1);
        EXPECT_EQ(a.other_bytes, c.other) << c.bytes.substr(1);
    }
}

}  // namespace
}  // namespace host
