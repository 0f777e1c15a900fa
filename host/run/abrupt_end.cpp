#include "host/run/abrupt_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

// Each part is written only while its flag is down, so a handler never reads half a copy.
std::atomic<bool> modes_armed{false}, bytes_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");
int modes_fd = -1, bytes_fd = -1;
termios saved_modes{};
const char* bytes_to_write = nullptr;

void write_without_waiting(int fd, const char* bytes) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    tcflush(fd, TCOFLUSH);  // what was not sent yet is dropped, so the end fits
    std::size_t left = std::strlen(bytes);
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes += n;
        left -= std::size_t(n);
    }
    if (flags >= 0) fcntl(fd, F_SETFL, flags);  // the file is shared with the shell
}

}  // namespace

void restore_modes_on_abrupt_end(int fd, const termios& modes) {
    modes_armed = false;
    modes_fd = fd;
    saved_modes = modes;
    modes_armed = true;
}

void forget_modes_on_abrupt_end() { modes_armed = false; }

void write_on_abrupt_end(int fd, const char* bytes) {
    bytes_armed = false;
    bytes_fd = fd;
    bytes_to_write = bytes;
    bytes_armed = true;
}

void forget_write_on_abrupt_end() { bytes_armed = false; }

void give_back_terminal() {
    const int saved_errno = errno;
    if (bytes_armed.exchange(false)) write_without_waiting(bytes_fd, bytes_to_write);
    if (modes_armed.exchange(false)) tcsetattr(modes_fd, TCSANOW, &saved_modes);
    errno = saved_errno;
}

}  // namespace host
