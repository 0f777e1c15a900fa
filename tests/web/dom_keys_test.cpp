// Every KeyboardEvent.code of a PC keyboard against the set-1 code that position sends.
#include "web/dom_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "host/cli/key_names.h"

namespace {

// Checks web::emu_key_for_code() against a table written by hand, one row for each code string
// with the set-1 code and extended flag it must give. The first test compares row by row; the
// second turns the mapping round to find codes that share a key. Another feeds strings that must
// give no key, and the last checks that the keys named for key scripts can be reached through the
// table's strings. The code and the flag identify a key only together: Enter and NumpadEnter are
// both 0x1C and differ in the flag alone.
struct expected_key {
    const char* code;
    std::uint8_t set1;
    bool extended;
};

// Written out from the PC's published set-1 table, position by position, with the
// position names of the UI Events code table.
const expected_key keyboard[] = {
    {"Escape", 0x01, false},
    {"Digit1", 0x02, false},
    {"Digit2", 0x03, false},
    {"Digit3", 0x04, false},
    {"Digit4", 0x05, false},
    {"Digit5", 0x06, false},
    {"Digit6", 0x07, false},
    {"Digit7", 0x08, false},
    {"Digit8", 0x09, false},
    {"Digit9", 0x0A, false},
    {"Digit0", 0x0B, false},
    {"Minus", 0x0C, false},
    {"Equal", 0x0D, false},
    {"Backspace", 0x0E, false},
    {"Tab", 0x0F, false},
    {"KeyQ", 0x10, false},
    {"KeyW", 0x11, false},
    {"KeyE", 0x12, false},
    {"KeyR", 0x13, false},
    {"KeyT", 0x14, false},
    {"KeyY", 0x15, false},
    {"KeyU", 0x16, false},
    {"KeyI", 0x17, false},
    {"KeyO", 0x18, false},
    {"KeyP", 0x19, false},
    {"BracketLeft", 0x1A, false},
    {"BracketRight", 0x1B, false},
    {"Enter", 0x1C, false},
    {"ControlLeft", 0x1D, false},
    {"KeyA", 0x1E, false},
    {"KeyS", 0x1F, false},
    {"KeyD", 0x20, false},
    {"KeyF", 0x21, false},
    {"KeyG", 0x22, false},
    {"KeyH", 0x23, false},
    {"KeyJ", 0x24, false},
    {"KeyK", 0x25, false},
    {"KeyL", 0x26, false},
    {"Semicolon", 0x27, false},
    {"Quote", 0x28, false},
    {"Backquote", 0x29, false},
    {"ShiftLeft", 0x2A, false},
    {"Backslash", 0x2B, false},
    {"KeyZ", 0x2C, false},
    {"KeyX", 0x2D, false},
    {"KeyC", 0x2E, false},
    {"KeyV", 0x2F, false},
    {"KeyB", 0x30, false},
    {"KeyN", 0x31, false},
    {"KeyM", 0x32, false},
    {"Comma", 0x33, false},
    {"Period", 0x34, false},
    {"Slash", 0x35, false},
    {"ShiftRight", 0x36, false},
    {"NumpadMultiply", 0x37, false},
    {"AltLeft", 0x38, false},
    {"Space", 0x39, false},
    {"CapsLock", 0x3A, false},
    {"F1", 0x3B, false},
    {"F2", 0x3C, false},
    {"F3", 0x3D, false},
    {"F4", 0x3E, false},
    {"F5", 0x3F, false},
    {"F6", 0x40, false},
    {"F7", 0x41, false},
    {"F8", 0x42, false},
    {"F9", 0x43, false},
    {"F10", 0x44, false},
    {"NumLock", 0x45, false},
    {"ScrollLock", 0x46, false},
    {"Numpad7", 0x47, false},
    {"Numpad8", 0x48, false},
    {"Numpad9", 0x49, false},
    {"NumpadSubtract", 0x4A, false},
    {"Numpad4", 0x4B, false},
    {"Numpad5", 0x4C, false},
    {"Numpad6", 0x4D, false},
    {"NumpadAdd", 0x4E, false},
    {"Numpad1", 0x4F, false},
    {"Numpad2", 0x50, false},
    {"Numpad3", 0x51, false},
    {"Numpad0", 0x52, false},
    {"NumpadDecimal", 0x53, false},
    {"IntlBackslash", 0x56, false},
    {"F11", 0x57, false},
    {"F12", 0x58, false},
    {"NumpadEnter", 0x1C, true},
    {"ControlRight", 0x1D, true},
    {"NumpadDivide", 0x35, true},
    {"PrintScreen", 0x37, true},
    {"AltRight", 0x38, true},
    {"Pause", 0x45, true},
    {"Home", 0x47, true},
    {"ArrowUp", 0x48, true},
    {"PageUp", 0x49, true},
    {"ArrowLeft", 0x4B, true},
    {"ArrowRight", 0x4D, true},
    {"End", 0x4F, true},
    {"ArrowDown", 0x50, true},
    {"PageDown", 0x51, true},
    {"Insert", 0x52, true},
    {"Delete", 0x53, true},
    {"MetaLeft", 0x5B, true},
    {"OSLeft", 0x5B, true},
    {"MetaRight", 0x5C, true},
    {"OSRight", 0x5C, true},
    {"ContextMenu", 0x5D, true},
};

TEST(dom_keys, every_pc_key_position_maps_to_its_set1_key) {
    for (const expected_key& k : keyboard) {
        // The result may hold no key, so it is asserted before it is dereferenced. A missing code
        // therefore ends the test at that row, while a wrong code or flag is reported and the loop
        // goes on.
        const auto got = web::emu_key_for_code(k.code);
        ASSERT_TRUE(got) << k.code;
        EXPECT_EQ(got->code, k.set1) << k.code;
        EXPECT_EQ(got->extended, k.extended) << k.code;
    }
}

// Comparing with the table row by row would not notice a duplicate in the table itself, such as
// two positions given the same number by mistake. Grouping the strings by the key they give brings
// that out.
TEST(dom_keys, only_the_two_spellings_of_one_windows_key_share_a_code) {
    // Strings that give no key are left out here; the test above is the one that fails for them.
    std::map<std::pair<int, bool>, std::set<std::string>> by_key;
    for (const expected_key& k : keyboard)
        if (const auto got = web::emu_key_for_code(k.code))
            by_key[{got->code, got->extended}].insert(k.code);
    for (const auto& [key, codes] : by_key) {
        // The flag is part of the condition because only the extended 0x5B and 0x5C have two
        // spellings: MetaLeft and OSLeft give the first, MetaRight and OSRight the second.
        const bool meta = key.second && (key.first == 0x5B || key.first == 0x5C);
        // key.first is an int, so std::hex prints it as a number; a std::uint8_t would be streamed
        // as a character.
        EXPECT_EQ(codes.size(), meta ? 2u : 1u) << std::hex << key.first;
    }
}

TEST(dom_keys, codes_a_pc_keyboard_lacks_or_spelt_otherwise_map_to_nothing) {
    // The near misses pin down an exact match: wrong case, a space before or after, a bare prefix
    // such as "Key" or "Digit", a known name with more behind it such as "Numpad10", and F0 and
    // F13 just outside F1 to F12. A lookup that worked out letters or numbers from a prefix could
    // let some of these through.
    for (const char* code : {"",
                             "Unidentified",
                             "Fn",
                             "FnLock",
                             "F13",
                             "F24",
                             "IntlYen",
                             "IntlRo",
                             "Lang1",
                             "KanaMode",
                             "NumpadEqual",
                             "NumpadComma",
                             "AudioVolumeUp",
                             "MediaPlayPause",
                             "Power",
                             "BrowserBack",
                             "keya",
                             "KEYA",
                             "Key",
                             "Space ",
                             " Space",
                             "Esc",
                             "escape",
                             "Numpad10",
                             "Digit",
                             "F0"}) {
        EXPECT_FALSE(web::emu_key_for_code(code)) << '"' << code << '"';
    }
    // The length 6 keeps the terminating-looking zero inside the view. Without it the view would
    // end after "Space", which is a valid code, and the check would fail.
    EXPECT_FALSE(web::emu_key_for_code(std::string_view("Space\0", 6)));
}

TEST(dom_keys, every_key_a_key_script_names_can_be_typed_in_the_page) {
    // Holds what the lookup really returns, not the table's expected values, so a name counts as
    // typeable only if some string in the table leads to its key.
    std::set<std::pair<int, bool>> typeable;
    for (const expected_key& k : keyboard)
        if (const auto got = web::emu_key_for_code(k.code))
            typeable.insert({got->code, got->extended});
    // Checked in one direction only: a key that the page can send but that has no script name
    // passes. A new script name needs a matching row in the table above as well as a mapping.
    for (const host::named_key& n : host::key_name_table())
        EXPECT_TRUE(typeable.count({n.key.code, n.key.extended})) << n.name;
}

}  // namespace
