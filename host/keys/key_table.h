// The keyboard in one table: each key's set-1 make code (E0h-prefixed for the keys the
// 101-key layout added), its names in key scripts, and the physical position that SDL
// reports for it. Key names (host/cli/key_names.h), the window's keys
// (host/window/sdl_keys.h) and the web page's (web/dom_keys.h) all come from here.
//
// Models every key that sends one make code, alone or after E0h: the main block, the
// function keys, the modifiers, the navigation block, the arrows and the keypad; Pause and
// Print Screen as positions only (the emulated keyboard sends their sequences). Leaves out
// the keys of national layouts. Sources: the published set-1 scan-code tables of the IBM
// PC AT and PS/2 technical references, and the USB HID usage table for keyboards, whose
// usage numbers SDL's scancodes are.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/emulated/keyboard.h"
#include "platform/emulated/machine.h"

namespace host {

struct key_entry {
    std::string_view name;   // lower case; a key's usual name comes before its other names;
                             // "" for a position with no name of its own
    emu::key key;            // the set-1 make code
    std::uint16_t position;  // USB HID usage (= SDL scancode) of the key; 0 on a second name
};

// A set-1 make code alone, or after E0h.
namespace set1 {
constexpr emu::key plain(std::uint8_t code) { return {code, false}; }
constexpr emu::key e0(std::uint8_t code) { return {code, true}; }
}  // namespace set1

inline constexpr key_entry key_table[] = {
    // Top row.
    {"esc", set1::plain(0x01), 41},  // SDL_SCANCODE_ESCAPE
    {"escape", set1::plain(0x01), 0},
    {"1", set1::plain(0x02), 30},
    {"2", set1::plain(0x03), 31},
    {"3", set1::plain(0x04), 32},
    {"4", set1::plain(0x05), 33},
    {"5", set1::plain(0x06), 34},
    {"6", set1::plain(0x07), 35},
    {"7", set1::plain(0x08), 36},
    {"8", set1::plain(0x09), 37},
    {"9", set1::plain(0x0A), 38},
    {"0", set1::plain(0x0B), 39},
    {"minus", set1::plain(0x0C), 45},
    {"equals", set1::plain(0x0D), 46},
    {"backspace", set1::plain(0x0E), 42},
    // Q row.
    {"tab", set1::plain(0x0F), 43},
    {"q", set1::plain(0x10), 20},
    {"w", set1::plain(0x11), 26},
    {"e", set1::plain(0x12), 8},
    {"r", set1::plain(0x13), 21},
    {"t", set1::plain(0x14), 23},
    {"y", set1::plain(0x15), 28},
    {"u", set1::plain(0x16), 24},
    {"i", set1::plain(0x17), 12},
    {"o", set1::plain(0x18), 18},
    {"p", set1::plain(0x19), 19},
    {"lbracket", set1::plain(0x1A), 47},  // SDL_SCANCODE_LEFTBRACKET
    {"leftbracket", set1::plain(0x1A), 0},
    {"rbracket", set1::plain(0x1B), 48},  // SDL_SCANCODE_RIGHTBRACKET
    {"rightbracket", set1::plain(0x1B), 0},
    {"enter", set1::plain(0x1C), 40},  // SDL_SCANCODE_RETURN
    {"return", set1::plain(0x1C), 0},
    {"ctrl", set1::plain(0x1D), 224},  // SDL_SCANCODE_LCTRL
    {"lctrl", set1::plain(0x1D), 0},
    {"a", set1::plain(0x1E), 4},
    {"s", set1::plain(0x1F), 22},
    {"d", set1::plain(0x20), 7},
    {"f", set1::plain(0x21), 9},
    {"g", set1::plain(0x22), 10},
    {"h", set1::plain(0x23), 11},
    {"j", set1::plain(0x24), 13},
    {"k", set1::plain(0x25), 14},
    {"l", set1::plain(0x26), 15},
    {"semicolon", set1::plain(0x27), 51},
    {"apostrophe", set1::plain(0x28), 52},
    {"quote", set1::plain(0x28), 0},
    {"grave", set1::plain(0x29), 53},
    {"backquote", set1::plain(0x29), 0},
    {"shift", set1::plain(0x2A), 225},  // SDL_SCANCODE_LSHIFT
    {"lshift", set1::plain(0x2A), 0},
    {"backslash", set1::plain(0x2B), 49},
    {"", set1::plain(0x2B), 50},  // SDL_SCANCODE_NONUSHASH: the ISO key beside Enter
    {"z", set1::plain(0x2C), 29},
    {"x", set1::plain(0x2D), 27},
    {"c", set1::plain(0x2E), 6},
    {"v", set1::plain(0x2F), 25},
    {"b", set1::plain(0x30), 5},
    {"n", set1::plain(0x31), 17},
    {"m", set1::plain(0x32), 16},
    {"comma", set1::plain(0x33), 54},
    {"period", set1::plain(0x34), 55},
    {"dot", set1::plain(0x34), 0},
    {"slash", set1::plain(0x35), 56},
    {"rshift", set1::plain(0x36), 229},
    // Bottom row and locks.
    {"alt", set1::plain(0x38), 226},  // SDL_SCANCODE_LALT
    {"lalt", set1::plain(0x38), 0},
    {"space", set1::plain(0x39), 44},
    {"capslock", set1::plain(0x3A), 57},
    {"numlock", set1::plain(0x45), 83},  // SDL_SCANCODE_NUMLOCKCLEAR
    {"scrolllock", set1::plain(0x46), 71},
    {"ralt", set1::e0(0x38), 230},
    {"rctrl", set1::e0(0x1D), 228},
    {"lwin", set1::e0(0x5B), 227},  // SDL_SCANCODE_LGUI
    {"rwin", set1::e0(0x5C), 231},  // SDL_SCANCODE_RGUI
    // Function keys: F11 and F12 came with the 101-key layout and sit apart.
    {"f1", set1::plain(0x3B), 58},
    {"f2", set1::plain(0x3C), 59},
    {"f3", set1::plain(0x3D), 60},
    {"f4", set1::plain(0x3E), 61},
    {"f5", set1::plain(0x3F), 62},
    {"f6", set1::plain(0x40), 63},
    {"f7", set1::plain(0x41), 64},
    {"f8", set1::plain(0x42), 65},
    {"f9", set1::plain(0x43), 66},
    {"f10", set1::plain(0x44), 67},
    {"f11", set1::plain(0x57), 68},
    {"f12", set1::plain(0x58), 69},
    // Navigation block and arrows: the keypad's codes behind E0h.
    {"insert", set1::e0(0x52), 73},
    {"ins", set1::e0(0x52), 0},
    {"delete", set1::e0(0x53), 76},
    {"del", set1::e0(0x53), 0},
    {"home", set1::e0(0x47), 74},
    {"end", set1::e0(0x4F), 77},
    {"pgup", set1::e0(0x49), 75},  // SDL_SCANCODE_PAGEUP
    {"pageup", set1::e0(0x49), 0},
    {"pgdn", set1::e0(0x51), 78},  // SDL_SCANCODE_PAGEDOWN
    {"pagedown", set1::e0(0x51), 0},
    {"up", set1::e0(0x48), 82},
    {"down", set1::e0(0x50), 81},
    {"left", set1::e0(0x4B), 80},
    {"right", set1::e0(0x4D), 79},
    // Keypad.
    {"kp7", set1::plain(0x47), 95},       // SDL_SCANCODE_KP_7
    {"kp8", set1::plain(0x48), 96},       // SDL_SCANCODE_KP_8
    {"kp9", set1::plain(0x49), 97},       // SDL_SCANCODE_KP_9
    {"kp4", set1::plain(0x4B), 92},       // SDL_SCANCODE_KP_4
    {"kp5", set1::plain(0x4C), 93},       // SDL_SCANCODE_KP_5
    {"kp6", set1::plain(0x4D), 94},       // SDL_SCANCODE_KP_6
    {"kp1", set1::plain(0x4F), 89},       // SDL_SCANCODE_KP_1
    {"kp2", set1::plain(0x50), 90},       // SDL_SCANCODE_KP_2
    {"kp3", set1::plain(0x51), 91},       // SDL_SCANCODE_KP_3
    {"kp0", set1::plain(0x52), 98},       // SDL_SCANCODE_KP_0
    {"kpperiod", set1::plain(0x53), 99},  // SDL_SCANCODE_KP_PERIOD
    {"kpdot", set1::plain(0x53), 0},
    {"kpminus", set1::plain(0x4A), 86},     // SDL_SCANCODE_KP_MINUS
    {"kpplus", set1::plain(0x4E), 87},      // SDL_SCANCODE_KP_PLUS
    {"kpmultiply", set1::plain(0x37), 85},  // SDL_SCANCODE_KP_MULTIPLY
    {"kpstar", set1::plain(0x37), 0},
    {"kpdivide", set1::e0(0x35), 84},  // SDL_SCANCODE_KP_DIVIDE
    {"kpslash", set1::e0(0x35), 0},
    {"kpenter", set1::e0(0x1C), 88},  // SDL_SCANCODE_KP_ENTER
    // Positions without a name of their own for key scripts.
    {"", set1::plain(0x56), 100},  // the ISO key left of Z
    {"", set1::e0(0x37), 70},      // Print Screen (the emulated keyboard sends E0 37h)
    {"", set1::e0(0x5D), 101},     // the menu key
    {"", emu::key_pause, 72},      // Pause: its E1h sequence, from the emulated keyboard
};

}  // namespace host
