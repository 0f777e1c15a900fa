// The window's keys come from the one key table (host/keys/key_table.h), by position.
#include "host/window/sdl_keys.h"

#include <array>
#include <cstdint>

#include "host/keys/key_table.h"

namespace host {
namespace {

// SDL's scancodes are the USB HID usage numbers of the key positions, which is what the
// key table gives.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_KP_ENTER == 88 &&
              SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_NONUSBACKSLASH == 100);

struct lookup {
    std::array<emu::key, SDL_NUM_SCANCODES> key{};
    std::array<bool, SDL_NUM_SCANCODES> mapped{};
};

constexpr lookup build_lookup() {
    lookup l;
    for (const key_entry& e : key_table) {
        if (e.position == 0) continue;
        l.key[e.position] = e.key;
        l.mapped[e.position] = true;
    }
    return l;
}

constexpr lookup by_scancode = build_lookup();

}  // namespace

std::optional<emu::key> emu_key_for(SDL_Scancode scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES || !by_scancode.mapped[scancode])
        return std::nullopt;
    return by_scancode.key[scancode];
}

std::optional<key_event> key_event_for(const SDL_KeyboardEvent& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return std::nullopt;
    if (event.repeat) return std::nullopt;
    auto k = emu_key_for(event.keysym.scancode);
    if (!k) return std::nullopt;
    return key_event{*k, event.type == SDL_KEYDOWN};
}

}  // namespace host
