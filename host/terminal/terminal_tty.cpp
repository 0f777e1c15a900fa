/*
 * Keeps the terminal's modes from construction, so that raw mode can be entered and left
 * repeatedly, as around a suspend.
 */
#include "host/terminal/terminal_tty.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "host/run/abrupt_end.h"

namespace host {

terminal_tty::terminal_tty(int fd) : fd_(fd) { saved_ok_ = tcgetattr(fd_, &saved_) == 0; }

void terminal_tty::make_raw() {
    // Input that is no terminal, such as a pipe, has no modes to change; raw_ stays false and
    // restore does nothing.
    if (!saved_ok_) return;
    termios raw = saved_;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // With ISIG off, Ctrl+C and Ctrl+Z arrive as the bytes 0x03 and 0x1A instead of raising
    // signals.
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Output is left as it was: the page left behind ends its lines as the terminal expects.
    raw_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
    if (raw_) restore_modes_on_abrupt_end(fd_, saved_);
}

void terminal_tty::restore() {
    if (!raw_) return;
    tcsetattr(fd_, TCSANOW, &saved_);
    forget_modes_on_abrupt_end();
    raw_ = false;
}

terminal_size size_of_terminal(int fd) {
    terminal_size s;
    winsize w{};
    // A size of zero means unknown, so the defaults stand.
    if (ioctl(fd, TIOCGWINSZ, &w) != 0 || w.ws_col == 0 || w.ws_row == 0) return s;
    s.columns = w.ws_col;
    s.rows = w.ws_row;
    s.pixel_width = w.ws_xpixel;
    s.pixel_height = w.ws_ypixel;
    return s;
}

}  // namespace host
