// SDL's keys as the emulated keyboard's keys.
//
// SDL scancodes name physical key positions, which is what a set-1 scan code names too,
// so the mapping ignores the host's keyboard layout. Keys the 102-key PC keyboard does
// not have map to nothing. Held keys repeat inside the emulated keyboard at its own
// typematic rate; SDL's repeated key-downs are dropped here.
#pragma once

#include <SDL_events.h>
#include <SDL_scancode.h>

#include <optional>

#include "platform/emulated/machine.h"

namespace host {

struct key_event {
    emu::key key;
    bool down = false;
};

// The set-1 key at SDL's physical position, or nothing for keys a PC keyboard lacks.
// Pause is emu::key_pause (the emulated keyboard sends its E1h sequence); Print Screen is
// E0 37h.
std::optional<emu::key> emu_key_for(SDL_Scancode scancode);

// An SDL_KEYDOWN or SDL_KEYUP event for the emulated keyboard; nothing for SDL's own
// repeats, for other event types and for unmapped keys.
std::optional<key_event> key_event_for(const SDL_KeyboardEvent& event);

}  // namespace host
