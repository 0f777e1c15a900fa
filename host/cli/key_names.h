// Names of keyboard keys, for key scripts: "esc", "space", "f1", "pgdn", "rctrl".
//
// Each name stands for the set-1 make code that the keyboard controller presents to the
// program (with the E0h prefix for the keys the 101-key layout added). Names are
// case-insensitive; several keys have a second name ("return" for "enter").
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/emulated/machine.h"

namespace host {

struct named_key {
    std::string_view name;  // lower case
    emu::key key;
};

// Every name, each key's usual name before its other names.
std::span<const named_key> key_name_table();

std::optional<emu::key> key_from_name(std::string_view name);

// The usual name of a key, or "" when it has none here.
std::string_view key_name(emu::key k);

}  // namespace host
