// Set-1 make codes of the PC/AT enhanced (101/102-key) keyboard, as the keyboard
// controller hands them on after translating from the keyboard's own set 2.
//
// Models: every key that sends one make code, alone or after E0h: the main block, the
// function keys, the modifiers, the navigation block, the arrows and the keypad.
// Leaves out: Pause (E1h 1Dh 45h ..., no break code) and Print Screen (E0h 2Ah E0h 37h),
// which are byte sequences rather than one key code, and the keys of national layouts.
// Sources: the published set-1 scan-code tables of the IBM PC AT and PS/2 technical
// references, as collected in the project's VGA and keyboard fact sheet.
#include "host/cli/key_names.h"

#include <cstdint>

namespace host {

namespace {

constexpr emu::key plain(std::uint8_t code) { return {code, false}; }
constexpr emu::key e0(std::uint8_t code) { return {code, true}; }

constexpr named_key table[] = {
    // Top row.
    {"esc", plain(0x01)},
    {"escape", plain(0x01)},
    {"1", plain(0x02)},
    {"2", plain(0x03)},
    {"3", plain(0x04)},
    {"4", plain(0x05)},
    {"5", plain(0x06)},
    {"6", plain(0x07)},
    {"7", plain(0x08)},
    {"8", plain(0x09)},
    {"9", plain(0x0A)},
    {"0", plain(0x0B)},
    {"minus", plain(0x0C)},
    {"equals", plain(0x0D)},
    {"backspace", plain(0x0E)},
    // Q row.
    {"tab", plain(0x0F)},
    {"q", plain(0x10)},
    {"w", plain(0x11)},
    {"e", plain(0x12)},
    {"r", plain(0x13)},
    {"t", plain(0x14)},
    {"y", plain(0x15)},
    {"u", plain(0x16)},
    {"i", plain(0x17)},
    {"o", plain(0x18)},
    {"p", plain(0x19)},
    {"lbracket", plain(0x1A)},
    {"leftbracket", plain(0x1A)},
    {"rbracket", plain(0x1B)},
    {"rightbracket", plain(0x1B)},
    {"enter", plain(0x1C)},
    {"return", plain(0x1C)},
    // A row.
    {"ctrl", plain(0x1D)},
    {"lctrl", plain(0x1D)},
    {"a", plain(0x1E)},
    {"s", plain(0x1F)},
    {"d", plain(0x20)},
    {"f", plain(0x21)},
    {"g", plain(0x22)},
    {"h", plain(0x23)},
    {"j", plain(0x24)},
    {"k", plain(0x25)},
    {"l", plain(0x26)},
    {"semicolon", plain(0x27)},
    {"apostrophe", plain(0x28)},
    {"quote", plain(0x28)},
    {"grave", plain(0x29)},
    {"backquote", plain(0x29)},
    // Z row.
    {"shift", plain(0x2A)},
    {"lshift", plain(0x2A)},
    {"backslash", plain(0x2B)},
    {"z", plain(0x2C)},
    {"x", plain(0x2D)},
    {"c", plain(0x2E)},
    {"v", plain(0x2F)},
    {"b", plain(0x30)},
    {"n", plain(0x31)},
    {"m", plain(0x32)},
    {"comma", plain(0x33)},
    {"period", plain(0x34)},
    {"dot", plain(0x34)},
    {"slash", plain(0x35)},
    {"rshift", plain(0x36)},
    // Bottom row and locks.
    {"alt", plain(0x38)},
    {"lalt", plain(0x38)},
    {"space", plain(0x39)},
    {"capslock", plain(0x3A)},
    {"numlock", plain(0x45)},
    {"scrolllock", plain(0x46)},
    {"ralt", e0(0x38)},
    {"rctrl", e0(0x1D)},
    {"lwin", e0(0x5B)},
    {"rwin", e0(0x5C)},
    // Function keys: F11 and F12 came with the 101-key layout and sit apart.
    {"f1", plain(0x3B)},
    {"f2", plain(0x3C)},
    {"f3", plain(0x3D)},
    {"f4", plain(0x3E)},
    {"f5", plain(0x3F)},
    {"f6", plain(0x40)},
    {"f7", plain(0x41)},
    {"f8", plain(0x42)},
    {"f9", plain(0x43)},
    {"f10", plain(0x44)},
    {"f11", plain(0x57)},
    {"f12", plain(0x58)},
    // Navigation block and arrows: the keypad's codes behind E0h.
    {"insert", e0(0x52)},
    {"ins", e0(0x52)},
    {"delete", e0(0x53)},
    {"del", e0(0x53)},
    {"home", e0(0x47)},
    {"end", e0(0x4F)},
    {"pgup", e0(0x49)},
    {"pageup", e0(0x49)},
    {"pgdn", e0(0x51)},
    {"pagedown", e0(0x51)},
    {"up", e0(0x48)},
    {"down", e0(0x50)},
    {"left", e0(0x4B)},
    {"right", e0(0x4D)},
    // Keypad.
    {"kp7", plain(0x47)},
    {"kp8", plain(0x48)},
    {"kp9", plain(0x49)},
    {"kp4", plain(0x4B)},
    {"kp5", plain(0x4C)},
    {"kp6", plain(0x4D)},
    {"kp1", plain(0x4F)},
    {"kp2", plain(0x50)},
    {"kp3", plain(0x51)},
    {"kp0", plain(0x52)},
    {"kpperiod", plain(0x53)},
    {"kpdot", plain(0x53)},
    {"kpminus", plain(0x4A)},
    {"kpplus", plain(0x4E)},
    {"kpmultiply", plain(0x37)},
    {"kpstar", plain(0x37)},
    {"kpdivide", e0(0x35)},
    {"kpslash", e0(0x35)},
    {"kpenter", e0(0x1C)},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool same_name(std::string_view typed, std::string_view name) {
    if (typed.size() != name.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (lower(typed[i]) != name[i]) return false;
    return true;
}

}  // namespace

std::span<const named_key> key_name_table() { return table; }

std::optional<emu::key> key_from_name(std::string_view name) {
    for (const named_key& k : table)
        if (same_name(name, k.name)) return k.key;
    return std::nullopt;
}

std::string_view key_name(emu::key k) {
    for (const named_key& n : table)
        if (n.key.code == k.code && n.key.extended == k.extended) return n.name;
    return {};
}

}  // namespace host
