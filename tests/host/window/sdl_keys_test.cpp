// Every SDL scancode against the set-1 code the PC keyboard sends for that position.
#include "host/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "host/cli/key_names.h"

namespace {

// One row of the reference table: a key position and the code it must give. The code alone does
// not identify a key, because the extended flag (the E0 prefix in set 1) separates pairs such as
// Enter and keypad Enter, both 0x1C, or keypad 8 and Up, both 0x48.
struct expected_key {
    SDL_Scancode scancode;
    std::uint8_t code;
    bool extended;
};

// Written out from the PC's published set-1 table, position by position.
const expected_key keyboard[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},
    {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_2, 0x03, false},
    {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false},
    {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false},
    {SDL_SCANCODE_7, 0x08, false},
    {SDL_SCANCODE_8, 0x09, false},
    {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},
    {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_W, 0x11, false},
    {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_R, 0x13, false},
    {SDL_SCANCODE_T, 0x14, false},
    {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_U, 0x16, false},
    {SDL_SCANCODE_I, 0x17, false},
    {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},
    {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_S, 0x1F, false},
    {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_F, 0x21, false},
    {SDL_SCANCODE_G, 0x22, false},
    {SDL_SCANCODE_H, 0x23, false},
    {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false},
    {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, 0x2B, false},
    {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_X, 0x2D, false},
    {SDL_SCANCODE_C, 0x2E, false},
    {SDL_SCANCODE_V, 0x2F, false},
    {SDL_SCANCODE_B, 0x30, false},
    {SDL_SCANCODE_N, 0x31, false},
    {SDL_SCANCODE_M, 0x32, false},
    {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, 0x38, false},
    {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {SDL_SCANCODE_F1, 0x3B, false},
    {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false},
    {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false},
    {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false},
    {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false},
    {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    {SDL_SCANCODE_KP_7, 0x47, false},
    {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x51, false},
    {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, true},
    {SDL_SCANCODE_RALT, 0x38, true},
    {SDL_SCANCODE_PAUSE, 0x45, true},
    {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, 0x49, true},
    {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, 0x5B, true},
    {SDL_SCANCODE_RGUI, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, 0x5D, true},
};

TEST(sdl_keys, every_scancode_maps_to_its_set1_key_or_to_nothing) {
    // Keyed by scancode, so a scancode listed twice in the table would silently keep its later
    // row.
    std::map<int, expected_key> want;
    for (const expected_key& k : keyboard) want[k.scancode] = k;
    // Walks the whole scancode range rather than the table, so a mapping that the table does not
    // list fails as surely as a missing or wrong one.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const auto got = host::emu_key_for(SDL_Scancode(sc));
        const auto it = want.find(sc);
        if (it == want.end()) {
            EXPECT_FALSE(got) << SDL_GetScancodeName(SDL_Scancode(sc)) << " (" << sc << ")";
            continue;
        }
        // Must be an ASSERT: the lines below dereference the result, which is empty when the key
        // has no mapping.
        ASSERT_TRUE(got) << SDL_GetScancodeName(SDL_Scancode(sc));
        EXPECT_EQ(got->code, it->second.code) << SDL_GetScancodeName(SDL_Scancode(sc));
        EXPECT_EQ(got->extended, it->second.extended) << SDL_GetScancodeName(SDL_Scancode(sc));
    }
    // One step outside either end of the range must give an empty result, not an out-of-range
    // lookup.
    EXPECT_FALSE(host::emu_key_for(SDL_Scancode(-1)));
    EXPECT_FALSE(host::emu_key_for(SDL_Scancode(SDL_NUM_SCANCODES)));
}

// Counts how many scancodes lead to each code and flag pair. A copied row in the mapping would
// make two different keys indistinguishable to the emulated machine, and shows up here as a count
// of 2. The flag belongs in the key: without it left Ctrl and right Ctrl, both 0x1D, would count
// as a clash.
TEST(sdl_keys, only_the_two_iso_names_of_one_position_share_a_code) {
    std::map<std::pair<int, bool>, int> seen;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (auto k = host::emu_key_for(SDL_Scancode(sc))) ++seen[{k->code, k->extended}];
    // Pairs that no scancode produces never enter the map, so this loop finds duplicates but not
    // gaps; the table test above covers those.
    for (const auto& [key, count] : seen) {
        // Backslash and the non-US hash key both give 0x2B unextended. The count must be exactly
        // 2, so losing either of them fails too.
        const bool iso_pair = key == std::pair<int, bool>{0x2B, false};
        EXPECT_EQ(count, iso_pair ? 2 : 1) << std::hex << key.first;
    }
}

// Goes one way only: each name in the key table needs some scancode that produces its code and
// flag, while a key that can be typed but has no name is accepted.
TEST(sdl_keys, every_key_a_key_script_names_can_be_typed_in_the_window) {
    std::set<std::pair<int, bool>> typeable;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (auto k = host::emu_key_for(SDL_Scancode(sc))) typeable.insert({k->code, k->extended});
    for (const host::named_key& n : host::key_name_table())
        EXPECT_TRUE(typeable.count({n.key.code, n.key.extended})) << n.name;
}

// Builds an event by hand, so no window or SDL event queue is needed. Fields not set here stay
// zero, including the keycode, so the scancode is all that identifies the key. Any type other than
// SDL_KEYDOWN is marked released, which also applies to the text event used below.
SDL_KeyboardEvent key(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
    SDL_KeyboardEvent e{};
    e.type = type;
    e.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.repeat = repeat;
    e.keysym.scancode = sc;
    return e;
}

TEST(sdl_keys, events_become_makes_and_breaks_and_sdl_repeats_are_dropped) {
    const auto down = host::key_event_for(key(SDL_KEYDOWN, SDL_SCANCODE_UP));
    ASSERT_TRUE(down);
    EXPECT_TRUE(down->down);
    // Up shares 0x48 with keypad 8, so the extended flag on the next line is what tells them
    // apart.
    EXPECT_EQ(down->key.code, 0x48);
    EXPECT_TRUE(down->key.extended);

    const auto up = host::key_event_for(key(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    ASSERT_TRUE(up);
    EXPECT_FALSE(up->down);
    // A release carries the same code as the press, 0x01 and not 0x81: the direction is held in
    // the down field, not in the code's top bit.
    EXPECT_EQ(up->key.code, 0x01);

    // Escape maps to a key, as the release above shows, so the repeat count of 1 is the only
    // reason for this event to be dropped.
    EXPECT_FALSE(host::key_event_for(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, 1)));
    // A fresh press of a key that has no row in the table: an unmapped scancode yields no event at
    // all rather than one with an empty code.
    EXPECT_FALSE(host::key_event_for(key(SDL_KEYDOWN, SDL_SCANCODE_AUDIONEXT)));
    // The A scancode is a mapped one, so here it is the event type that must cause the rejection.
    EXPECT_FALSE(host::key_event_for(key(SDL_TEXTINPUT, SDL_SCANCODE_A)));
}

}  // namespace
