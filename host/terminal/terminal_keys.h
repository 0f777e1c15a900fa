// What a terminal sends for a key, turned back into the key: a byte for a character
// (a letter, a digit, punctuation, Space, Enter, Backspace, Tab, Esc), an escape sequence
// for the arrows, F1-F12 and the navigation keys (as xterm, the Linux console, VT220s and
// their followers send them, in normal and in application mode). A character that needs
// Shift comes with Shift. Names go through the one key table (host/keys/key_table.h).
//
// A lone ESC is the Esc key only once nothing has followed it for 50 ms; a sequence that
// stops halfway is dropped after the same wait. Ctrl+C and Ctrl+Z are not keys but asks
// to stop and to suspend. Terminals' answers to questions (CSI ? ... c, CSI ... $ y, CSI
// ... R) and sequences this table does not know are dropped whole.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated/machine.h"

namespace host {

struct typed_key {
    emu::key key;
    bool shift = false;  // typed with Shift held
    bool operator==(const typed_key& o) const {
        return key.code == o.key.code && key.extended == o.key.extended && shift == o.shift;
    }
};

enum class terminal_ask { none, interrupt, suspend };

class terminal_keys {
public:
    using clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds lone_esc_wait{50};

    // The keys that `bytes` completed, arriving at `now`.
    std::vector<typed_key> feed(std::string_view bytes, clock::time_point now);
    // The Esc (or nothing) that waiting until `now` completed.
    std::vector<typed_key> tick(clock::time_point now);
    // Ctrl+C or Ctrl+Z since the last take, the first one that came.
    terminal_ask take_ask();
    // Whether a lone ESC or a sequence is still waiting for what follows.
    bool waiting() const { return !pending_.empty(); }

private:
    void decode_byte(char c, std::vector<typed_key>& out);
    void end_sequence(std::vector<typed_key>& out);
    std::string pending_;  // an escape sequence so far, from its ESC
    clock::time_point pending_since_{};
    terminal_ask ask_ = terminal_ask::none;
};

}  // namespace host
