// The terminal's modes: raw for the run (every byte a key, nothing echoed, no signals from
// the keyboard: Ctrl+C and Ctrl+Z come as bytes and the run acts on them itself), and back
// exactly as they were found. Standard input need not be a terminal: a board's door gets
// a socket or a pipe, which has no modes, and the run only reads it.
#pragma once

#include <termios.h>

namespace host {

class terminal_tty {
public:
    explicit terminal_tty(int fd);
    ~terminal_tty() { restore(); }
    terminal_tty(const terminal_tty&) = delete;
    terminal_tty& operator=(const terminal_tty&) = delete;

    bool is_terminal() const { return saved_ok_; }
    void make_raw();
    // The modes as they were found; at once, without waiting for output to drain (a slow
    // link or a caller who is gone must not hold the end up).
    void restore();

private:
    int fd_;
    bool saved_ok_ = false, raw_ = false;
    termios saved_{};
};

// The size of the terminal on `fd` in cells and (when it says) in pixels.
struct terminal_size {
    int columns = 80, rows = 25;
    int pixel_width = 0, pixel_height = 0;  // 0 when the terminal does not say
};
terminal_size size_of_terminal(int fd);

}  // namespace host
