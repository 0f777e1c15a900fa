// Key scripts: the keys a headless run presses, and when.
//
//   script := entry { "," entry }            spaces allowed around every part
//   entry  := key "@" when [ "+" hold ]
//   key    := a key name (host/cli/key_names.h), any case
//   when   := a time ("9s", "20.5s", "1500ms") or a display frame ("f630")
//   hold   := how long the key stays down, in s or ms; 100ms when not given
//
// "space@9s,esc@20.5s" taps Space at 9 s and Esc at 20.5 s; "esc@20s+2s" holds Esc for
// two seconds, long enough for the keyboard's own repeat to start. An empty script
// presses nothing.
#pragma once

#include <chrono>
#include <string_view>
#include <vector>

#include "host/cli/time_spec.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/timing.h"

namespace host {

inline constexpr emu::picoseconds default_hold_ps = std::chrono::milliseconds(100);

struct key_press {
    emu::key key;
    time_spec when;  // the press; the release follows hold_ps later
    emu::picoseconds hold_ps = default_hold_ps;
};

// The presses in the order written. An error names the entry by number and text.
parsed<std::vector<key_press>> parse_key_script(std::string_view script);

}  // namespace host
