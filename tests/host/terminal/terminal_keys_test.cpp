#include "host/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include "host/cli/key_names.h"

namespace host {
namespace {

using namespace std::chrono_literals;
const terminal_keys::clock::time_point t0{};

typed_key key(std::string_view name, bool shift = false) { return {*key_from_name(name), shift}; }

struct byte_case {
    std::string_view bytes;
    std::vector<typed_key> keys;
};

TEST(terminal_keys, bytes_and_sequences_become_their_keys) {
    const byte_case cases[] = {
        {"a", {key("a")}},
        {"Z", {key("z", true)}},
        {"7&", {key("7"), key("7", true)}},
        {" \r\n\t", {key("space"), key("enter"), key("enter"), key("tab")}},
        {"\x7f\x08", {key("backspace"), key("backspace")}},
        {"-_=+[{]};:'\"`~\\|,<.>/?",
         {key("minus"),     key("minus", true),     key("equals"),     key("equals", true),
          key("lbracket"),  key("lbracket", true),  key("rbracket"),   key("rbracket", true),
          key("semicolon"), key("semicolon", true), key("apostrophe"), key("apostrophe", true),
          key("grave"),     key("grave", true),     key("backslash"),  key("backslash", true),
          key("comma"),     key("comma", true),     key("period"),     key("period", true),
          key("slash"),     key("slash", true)}},
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {key("up"), key("down"), key("right"), key("left")}},
        {"\x1bOA\x1bOD", {key("up"), key("left")}},  // application cursor keys
        {"\x1b[1;2A", {key("up")}},                  // with a modifier
        {"\x1bOP\x1bOQ\x1bOR\x1bOS", {key("f1"), key("f2"), key("f3"), key("f4")}},
        {"\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
         {key("f5"), key("f6"), key("f10"), key("f11"), key("f12")}},
        {"\x1b[[A\x1b[[E", {key("f1"), key("f5")}},  // the Linux console
        {"\x1b[H\x1b[F\x1b[1~\x1b[4~", {key("home"), key("end"), key("home"), key("end")}},
        {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {key("pgup"), key("pgdn"), key("insert"), key("delete")}},
        // Answers to questions, and what the table does not know, are dropped whole.
        {"\x1b[?62;4;22c\x1b[?2026;2$y\x1b[12;40R\x1b[99~x", {key("x")}},
        {"\x1b\x1b[A", {key("esc"), key("up")}},
        {"\x1bq", {key("esc"), key("q")}},  // Alt+Q as a terminal sends it
    };
    for (const byte_case& c : cases) {
        terminal_keys keys;
        EXPECT_EQ(keys.feed(c.bytes, t0), c.keys) << "bytes: " << c.bytes.substr(1);
        EXPECT_FALSE(keys.waiting()) << c.bytes.substr(1);
    }
}

TEST(terminal_keys, a_lone_esc_is_esc_only_after_fifty_milliseconds) {
    terminal_keys keys;
    EXPECT_TRUE(keys.feed("\x1b", t0).empty());
    EXPECT_TRUE(keys.tick(t0 + 49ms).empty());
    EXPECT_EQ(keys.tick(t0 + 50ms), std::vector{key("esc")});
    EXPECT_TRUE(keys.tick(t0 + 200ms).empty());
    // A sequence split across reads still counts when its rest comes in time.
    EXPECT_TRUE(keys.feed("\x1b[", t0 + 1s).empty());
    EXPECT_EQ(keys.feed("B", t0 + 1s + 30ms), std::vector{key("down")});
    // One cut short is dropped, not typed.
    EXPECT_TRUE(keys.feed("\x1b[1", t0 + 2s).empty());
    EXPECT_TRUE(keys.tick(t0 + 2s + 60ms).empty());
    EXPECT_FALSE(keys.waiting());
    // An Esc whose wait ran out before the next bytes arrived comes before them.
    keys.feed("\x1b", t0 + 3s);
    EXPECT_EQ(keys.feed("[A", t0 + 3s + 80ms),
              (std::vector{key("esc"), key("lbracket"), key("a", true)}));
}

TEST(terminal_keys, ctrl_c_and_ctrl_z_are_asks_not_keys) {
    terminal_keys keys;
    EXPECT_EQ(keys.feed("a\x03"
                        "b\x1a",
                        t0),
              (std::vector{key("a"), key("b")}));
    EXPECT_EQ(keys.take_ask(), terminal_ask::interrupt);  // the first one counts
    EXPECT_EQ(keys.take_ask(), terminal_ask::none);
    keys.feed("\x1a", t0);
    EXPECT_EQ(keys.take_ask(), terminal_ask::suspend);
}

}  // namespace
}  // namespace host
