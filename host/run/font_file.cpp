#include "host/run/font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace host {

namespace {

// Far more than any 8 x 16 console font needs (512 glyphs and a table are under 20 KiB),
// small enough that a hostile or broken file cannot make the loader eat memory.
constexpr std::size_t max_font_bytes = 1 << 20;

// What zlib says went wrong with the stream, or "" if nothing did. zlib prefixes its
// messages with the path, which the caller's message already names.
std::string gzip_error(gzFile in, const std::string& path) {
    int code = Z_OK;
    const int saved_errno = errno;
    std::string msg = gzerror(in, &code);
    if (code == Z_OK || code == Z_STREAM_END) return "";
    if (code == Z_ERRNO) return std::strerror(saved_errno);
    if (msg.rfind(path + ": ", 0) == 0) msg.erase(0, path.size() + 2);
    return "bad gzip data (" + msg + ")";
}

monitor::font_load failure(const std::string& path, const std::string& why) {
    monitor::font_load r;
    r.error = "font " + path + ": " + why;
    return r;
}

}  // namespace

std::string program_dir() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || std::size_t(n) == sizeof buffer) return {};
    const std::string exe(buffer, std::size_t(n));
    return exe.substr(0, exe.rfind('/'));
}

std::string default_font_path(const std::string& program_dir) {
    constexpr std::size_t places = std::size(default_font_places);
    for (std::size_t i = 0; i < places; ++i) {
        const font_place& p = default_font_places[i];
        if (p.from_program_dir && program_dir.empty()) continue;
        const std::string path = p.from_program_dir ? program_dir + "/" + p.path : p.path;
        // The first one there, or the last one, whose error then says what to install.
        const bool there = ::access(path.c_str(), F_OK) == 0 || errno != ENOENT;
        if (there || i + 1 == places) return path;
    }
    return default_font_places[places - 1].path;
}

monitor::font_load load_default_font(const std::string& program_dir) {
    return load_font(default_font_path(program_dir));
}

monitor::font_load load_font(const std::string& path) {
    // Opened without waiting (a FIFO with no writer would block the open itself), and only
    // a regular file is read: a pipe or a device may never end or never send a byte.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        std::string why = std::strerror(e);
        if (e == ENOENT) why += " (install the console-data package)";
        return failure(path, why);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool dir = S_ISDIR(st.st_mode);
        ::close(fd);
        return failure(path, dir ? std::strerror(EISDIR) : "not a regular file");
    }
    errno = 0;
    gzFile in = gzdopen(fd, "rb");
    if (!in) {
        const int e = errno;
        ::close(fd);
        return failure(path, e ? std::strerror(e) : "cannot open");
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    std::string error;
    for (;;) {
        const int n = gzread(in, chunk, sizeof chunk);
        if (n < 0) {
            error = gzip_error(in, path);
            break;
        }
        if (n == 0) break;
        if (bytes.size() + std::size_t(n) > max_font_bytes) {
            error = "larger than " + std::to_string(max_font_bytes) + " bytes, not a console font";
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // A gzip stream cut short reads as a clean end of file on some zlib versions; the
    // stream state still says what happened.
    if (error.empty()) error = gzip_error(in, path);
    gzclose(in);
    if (!error.empty()) return failure(path, error);
    return monitor::parse_font(bytes.data(), bytes.size(), path);
}

}  // namespace host
