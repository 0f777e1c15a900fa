// The whole keyboard in one table, set-1 make codes as the 8042 presents them after
// translating from set 2 (public scan-code tables for the 101/102-key keyboard), by the
// position names of the UI Events "code" values.
#include "web/dom_keys.h"

#include <cstdint>

#include "platform/emulated/keyboard.h"

namespace web {
namespace {

struct entry {
    std::string_view code;
    std::uint8_t set1;
    bool extended;
};

constexpr entry plain(std::string_view c, std::uint8_t s) { return {c, s, false}; }
constexpr entry e0(std::string_view c, std::uint8_t s) { return {c, s, true}; }

constexpr entry entries[] = {
    // Top rows.
    plain("Escape", 0x01),
    plain("Digit1", 0x02),
    plain("Digit2", 0x03),
    plain("Digit3", 0x04),
    plain("Digit4", 0x05),
    plain("Digit5", 0x06),
    plain("Digit6", 0x07),
    plain("Digit7", 0x08),
    plain("Digit8", 0x09),
    plain("Digit9", 0x0A),
    plain("Digit0", 0x0B),
    plain("Minus", 0x0C),
    plain("Equal", 0x0D),
    plain("Backspace", 0x0E),
    plain("Tab", 0x0F),
    plain("KeyQ", 0x10),
    plain("KeyW", 0x11),
    plain("KeyE", 0x12),
    plain("KeyR", 0x13),
    plain("KeyT", 0x14),
    plain("KeyY", 0x15),
    plain("KeyU", 0x16),
    plain("KeyI", 0x17),
    plain("KeyO", 0x18),
    plain("KeyP", 0x19),
    plain("BracketLeft", 0x1A),
    plain("BracketRight", 0x1B),
    plain("Enter", 0x1C),
    plain("ControlLeft", 0x1D),
    // Home row.
    plain("KeyA", 0x1E),
    plain("KeyS", 0x1F),
    plain("KeyD", 0x20),
    plain("KeyF", 0x21),
    plain("KeyG", 0x22),
    plain("KeyH", 0x23),
    plain("KeyJ", 0x24),
    plain("KeyK", 0x25),
    plain("KeyL", 0x26),
    plain("Semicolon", 0x27),
    plain("Quote", 0x28),
    plain("Backquote", 0x29),
    // Bottom rows. Browsers report the ISO key beside Enter as "Backslash", the position
    // it shares with the US key.
    plain("ShiftLeft", 0x2A),
    plain("Backslash", 0x2B),
    plain("KeyZ", 0x2C),
    plain("KeyX", 0x2D),
    plain("KeyC", 0x2E),
    plain("KeyV", 0x2F),
    plain("KeyB", 0x30),
    plain("KeyN", 0x31),
    plain("KeyM", 0x32),
    plain("Comma", 0x33),
    plain("Period", 0x34),
    plain("Slash", 0x35),
    plain("ShiftRight", 0x36),
    plain("AltLeft", 0x38),
    plain("Space", 0x39),
    plain("CapsLock", 0x3A),
    plain("IntlBackslash", 0x56),  // the ISO key left of Z
    // Function keys; F11 and F12 came later and got codes of their own.
    plain("F1", 0x3B),
    plain("F2", 0x3C),
    plain("F3", 0x3D),
    plain("F4", 0x3E),
    plain("F5", 0x3F),
    plain("F6", 0x40),
    plain("F7", 0x41),
    plain("F8", 0x42),
    plain("F9", 0x43),
    plain("F10", 0x44),
    plain("F11", 0x57),
    plain("F12", 0x58),
    // Locks.
    plain("NumLock", 0x45),
    plain("ScrollLock", 0x46),
    // Keypad: on the 83-key keyboard it doubled as the cursor keys.
    plain("NumpadMultiply", 0x37),
    plain("Numpad7", 0x47),
    plain("Numpad8", 0x48),
    plain("Numpad9", 0x49),
    plain("NumpadSubtract", 0x4A),
    plain("Numpad4", 0x4B),
    plain("Numpad5", 0x4C),
    plain("Numpad6", 0x4D),
    plain("NumpadAdd", 0x4E),
    plain("Numpad1", 0x4F),
    plain("Numpad2", 0x50),
    plain("Numpad3", 0x51),
    plain("Numpad0", 0x52),
    plain("NumpadDecimal", 0x53),
    // The 101-key additions reuse old codes behind E0h.
    e0("NumpadEnter", 0x1C),
    e0("ControlRight", 0x1D),
    e0("NumpadDivide", 0x35),
    e0("PrintScreen", 0x37),
    e0("AltRight", 0x38),
    e0("Home", 0x47),
    e0("ArrowUp", 0x48),
    e0("PageUp", 0x49),
    e0("ArrowLeft", 0x4B),
    e0("ArrowRight", 0x4D),
    e0("End", 0x4F),
    e0("ArrowDown", 0x50),
    e0("PageDown", 0x51),
    e0("Insert", 0x52),
    e0("Delete", 0x53),
    // The Windows keys: "Meta" now, "OS" in older Firefox.
    e0("MetaLeft", 0x5B),
    e0("OSLeft", 0x5B),
    e0("MetaRight", 0x5C),
    e0("OSRight", 0x5C),
    e0("ContextMenu", 0x5D),
    {"Pause", emu::key_pause.code, emu::key_pause.extended},
};

}  // namespace

std::optional<emu::key> emu_key_for_code(std::string_view code) {
    for (const entry& e : entries)
        if (e.code == code) return emu::key{e.set1, e.extended};
    return std::nullopt;
}

}  // namespace web
