// Every key name against the set-1 code it must send.
#include "host/cli/key_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A local type with its own equality, so a key from the library is compared by make code and
// extended flag together.
struct code {
    int make;
    bool extended;
    bool operator==(const code&) const = default;
};

// Written out from the keyboard's published set-1 table, row by row, apart from the
// library's table so that a slip in one shows against the other.
std::map<std::string, code> expected_names() {
    std::map<std::string, code> want;
    // Gives neighbouring keys consecutive codes: in the row starting at 0x10, q is 0x10, w is 0x11
    // and p, the tenth, is 0x19. The digit row ends with 0, which therefore gets 0x0B and not a
    // code before 1.
    auto run = [&](const char* letters, int first) {
        for (int i = 0; letters[i]; ++i) want[std::string(1, letters[i])] = {first + i, false};
    };
    run("1234567890", 0x02);
    run("qwertyuiop", 0x10);
    run("asdfghjkl", 0x1E);
    run("zxcvbnm", 0x2C);
    // n starts at 1, so the base is one below the first code: f1 is 0x3B and f10 is 0x44. f11 and
    // f12 do not continue the run and are set apart.
    for (int n = 1; n <= 10; ++n) want["f" + std::to_string(n)] = {0x3A + n, false};
    want["f11"] = {0x57, false};
    want["f12"] = {0x58, false};
    // The order is that of the codes, not of the digits, because the position gives the code: kp7
    // is 0x47, kpminus 0x4A and kpperiod, the last at index 12, 0x53. Moving a name changes the
    // code expected of it.
    const char* keypad[] = {"kp7",    "kp8", "kp9", "kpminus", "kp4", "kp5",     "kp6",
                            "kpplus", "kp1", "kp2", "kp3",     "kp0", "kpperiod"};
    for (int i = 0; i < 13; ++i) want[keypad[i]] = {0x47 + i, false};

    // Aliases are listed one by one with the same code. The flag is what tells apart keys that
    // share a make code: enter and kpenter are both 0x1C, slash and kpdivide both 0x35.
    const std::pair<const char*, code> others[] = {
        {"esc", {0x01, false}},        {"escape", {0x01, false}},
        {"minus", {0x0C, false}},      {"equals", {0x0D, false}},
        {"backspace", {0x0E, false}},  {"tab", {0x0F, false}},
        {"lbracket", {0x1A, false}},   {"leftbracket", {0x1A, false}},
        {"rbracket", {0x1B, false}},   {"rightbracket", {0x1B, false}},
        {"enter", {0x1C, false}},      {"return", {0x1C, false}},
        {"ctrl", {0x1D, false}},       {"lctrl", {0x1D, false}},
        {"semicolon", {0x27, false}},  {"apostrophe", {0x28, false}},
        {"quote", {0x28, false}},      {"grave", {0x29, false}},
        {"backquote", {0x29, false}},  {"shift", {0x2A, false}},
        {"lshift", {0x2A, false}},     {"backslash", {0x2B, false}},
        {"comma", {0x33, false}},      {"period", {0x34, false}},
        {"dot", {0x34, false}},        {"slash", {0x35, false}},
        {"rshift", {0x36, false}},     {"kpmultiply", {0x37, false}},
        {"kpstar", {0x37, false}},     {"alt", {0x38, false}},
        {"lalt", {0x38, false}},       {"space", {0x39, false}},
        {"capslock", {0x3A, false}},   {"numlock", {0x45, false}},
        {"scrolllock", {0x46, false}}, {"kpdot", {0x53, false}},
        {"kpenter", {0x1C, true}},     {"rctrl", {0x1D, true}},
        {"kpdivide", {0x35, true}},    {"kpslash", {0x35, true}},
        {"ralt", {0x38, true}},        {"home", {0x47, true}},
        {"up", {0x48, true}},          {"pgup", {0x49, true}},
        {"pageup", {0x49, true}},      {"left", {0x4B, true}},
        {"right", {0x4D, true}},       {"end", {0x4F, true}},
        {"down", {0x50, true}},        {"pgdn", {0x51, true}},
        {"pagedown", {0x51, true}},    {"insert", {0x52, true}},
        {"ins", {0x52, true}},         {"delete", {0x53, true}},
        {"del", {0x53, true}},         {"lwin", {0x5B, true}},
        {"rwin", {0x5C, true}},
    };
    for (const auto& [name, c] : others) want[name] = c;
    return want;
}

// Changes ASCII letters only and does not depend on the locale; digits stay, so "f10" becomes
// "F10" and "1" is simply tried twice.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

TEST(key_names, every_name_sends_its_set1_code_in_any_case) {
    const auto want = expected_names();
    for (const auto& [name, c] : want) {
        for (const std::string& typed : {name, upper(name)}) {
            const auto k = host::key_from_name(typed);
            // ASSERT, because the next line dereferences k.
            ASSERT_TRUE(k.has_value()) << typed;
            // The extra parentheses keep the macro from splitting its arguments at the comma
            // inside the braces.
            EXPECT_EQ((code{k->code, k->extended}), c) << typed;
        }
    }
    // And the library knows no name that this list does not check.
    std::map<std::string, int> seen;
    // Goes the other way, from the library's table to the list. Each name must be in the list and
    // be counted once; a second sighting makes the count 2 and fails. With equal sizes at the end,
    // the two sets of names are the same.
    for (const host::named_key& n : host::key_name_table()) {
        EXPECT_TRUE(want.count(std::string(n.name))) << "unchecked name " << n.name;
        EXPECT_EQ(++seen[std::string(n.name)], 1) << "duplicate name " << n.name;
    }
    EXPECT_EQ(seen.size(), want.size());
}

TEST(key_names, each_key_has_one_usual_name_that_reads_back) {
    for (const host::named_key& n : host::key_name_table()) {
        // Starts from every name, aliases included, and goes name to key, key to usual name, and
        // back to a key. For "return" the usual name is "enter", so the keys are compared and not
        // the names.
        const std::string_view usual = host::key_name(n.key);
        const auto k = host::key_from_name(usual);
        ASSERT_TRUE(k.has_value()) << n.name;
        EXPECT_TRUE(k->code == n.key.code && k->extended == n.key.extended) << n.name;
    }
    // The same make code must give two names, depending on the flag alone.
    EXPECT_EQ(host::key_name({0x1C, false}), "enter");
    EXPECT_EQ(host::key_name({0x1C, true}), "kpenter");
    EXPECT_EQ(host::key_name({0x01, false}), "esc");
    // No name in the table has 0x7F, and such a key gives an empty name rather than a failure.
    EXPECT_EQ(host::key_name({0x7F, false}), "");
}

TEST(key_names, unknown_and_near_miss_names_are_not_keys) {
    // Covers the edges of the accepted names: f0 and f13 lie just outside f1 to f12, "space "
    // shows that key_from_name does not trim, "e0" and "01" that raw codes are not names, and "ß"
    // that bytes outside ASCII are refused.
    for (const char* name : {"", " ", "spac", "space ", "f0", "f13", "kp", "e0", "01", "-", "ß",
                             "pause", "printscreen"})
        EXPECT_FALSE(host::key_from_name(name).has_value()) << '"' << name << '"';
}

}  // namespace
