// The browser's keys as the emulated keyboard's keys.
//
// KeyboardEvent.code names a physical key position ("KeyA" is where A sits on a US
// keyboard, whatever the layout prints on it), which is what a set-1 scan code names too,
// so the page ignores the user's layout just as the window does. Codes for keys the
// 102-key PC keyboard does not have map to nothing.
#pragma once

#include <optional>
#include <string_view>

#include "platform/emulated/machine.h"

namespace web {

// The set-1 key at the position `code` names, or nothing. Pause is emu::key_pause (the
// emulated keyboard sends its E1h sequence); PrintScreen is E0 37h. Codes are matched
// exactly, as browsers spell them.
std::optional<emu::key> emu_key_for_code(std::string_view code);

}  // namespace web
