// Asking the terminal what it can do, once at the start: whether it draws sixels (its
// primary device attributes, ESC [ c, list attribute 4) and whether it has synchronized
// output (DECRQM for mode 2026). Every terminal answers ESC [ c, and answers come in the
// order asked, so the wait ends at that answer; a terminal that answers nothing in time
// (or a pipe) is taken as it is.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace host {

struct terminal_answers {
    bool answered = false;      // the device attributes came back
    bool sixel = false;         // ... and list sixel graphics
    bool synchronized = false;  // mode 2026 is known (set or reset)
    std::string other_bytes;    // what came meanwhile that was no answer (keys typed)
};

inline constexpr std::string_view terminal_questions = "\x1b[?2026$p\x1b[c";

// What the bytes a terminal sent back say.
terminal_answers read_answers(std::string_view bytes);

// Writes the questions to `out` and reads `in` until the answer to the last or `wait`.
terminal_answers ask_terminal(int in, int out, std::chrono::milliseconds wait);

}  // namespace host
