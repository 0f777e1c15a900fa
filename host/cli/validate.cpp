// Checks before a run that every output can be written. They only look at the file
// system; they create nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "host/cli/options.h"

namespace host {

namespace fs = std::filesystem;

namespace {

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Problems with the place a file will be written: its directory must already exist and
// take new files. The file itself may exist; it will be replaced.
std::string check_output_file(std::string_view option, const std::string& path) {
    std::error_code ec;
    const fs::path p(path);
    const std::string what = std::string(option) + " " + in_quotes(path);
    if (fs::is_directory(p, ec)) return what + ": is a directory";
    fs::path dir = p.parent_path();
    if (dir.empty()) dir = ".";
    if (!fs::exists(dir, ec)) return what + ": no directory " + in_quotes(dir.string());
    if (!fs::is_directory(dir, ec))
        return what + ": " + in_quotes(dir.string()) + " is not a directory";
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return what + ": cannot write in " + in_quotes(dir.string());
    return {};
}

// A name frame_file() makes: frame-<digits>.png.
bool is_frame_file(const std::string& name) {
    if (name.size() < 11 || name.rfind("frame-", 0) != 0 || !name.ends_with(".png")) return false;
    for (std::size_t i = 6; i + 4 < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// The first frame file in `dir`, or "".
std::string some_frame_file(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (is_frame_file(it->path().filename())) return it->path().filename();
    return {};
}

// A directory the run writes into, made with its missing parents when it is not there:
// the nearest that exists must be a directory that takes them.
std::string check_dir_to_make(const std::string& what, const fs::path& dir) {
    std::error_code ec;
    if (fs::exists(dir, ec)) {
        if (!fs::is_directory(dir, ec)) return what + ": not a directory";
        if (::access(dir.c_str(), W_OK | X_OK) != 0) return what + ": cannot write in it";
        return {};
    }
    fs::path parent = dir.parent_path();
    while (!parent.empty() && !fs::exists(parent, ec)) parent = parent.parent_path();
    if (parent.empty()) parent = ".";
    if (!fs::is_directory(parent, ec))
        return what + ": " + in_quotes(parent.string()) + " is not a directory";
    if (::access(parent.c_str(), W_OK | X_OK) != 0)
        return what + ": it does not exist and " + in_quotes(parent.string()) + " cannot take it";
    return {};
}

fs::path as_directory(const std::string& text) {
    fs::path dir(text);
    if (!dir.has_filename() && dir.has_parent_path()) dir = dir.parent_path();  // "out/" is "out"
    return dir;
}

// Frames from another run would mix with this one's, and be lost where the numbers meet:
// a folder that holds any is refused unless the user says to replace them.
std::string check_frames_dir(const std::string& dir_text, bool overwrite) {
    const fs::path dir = as_directory(dir_text);
    const std::string what = "--frames " + in_quotes(dir_text);
    if (std::string why = check_dir_to_make(what, dir); !why.empty()) return why;
    std::error_code ec;
    if (!fs::exists(dir, ec)) return {};
    if (const std::string old = some_frame_file(dir); !old.empty() && !overwrite)
        return what + ": already holds frame files (" + old + "); --overwrite replaces them";
    return {};
}

// Looks without opening: opening a FIFO waits for a writer that may never come.
std::string check_font(const std::string& path) {
    std::error_code ec;
    const std::string what = "--font " + in_quotes(path);
    if (!fs::exists(path, ec)) return what + ": no such file";
    if (fs::is_directory(path, ec)) return what + ": is a directory";
    if (!fs::is_regular_file(path, ec)) return what + ": not a regular file";
    if (::access(path.c_str(), R_OK) != 0) return what + ": cannot be read";
    return {};
}

// The same file: the same inode on the same device, whatever links lead there.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

std::string refuse_outputs_over(const options& o, const std::string& font_path) {
    const auto over = [&](std::string_view option, const std::string& path) {
        return std::string(option) + " " + in_quotes(path) + ": is the font file " +
               in_quotes(font_path) + ", which the run reads";
    };
    for (const screenshot_request& s : o.screenshots)
        if (same_file(s.path, font_path)) return over("--screenshot", s.path);
    if (!o.record_path.empty() && same_file(o.record_path, font_path))
        return over("--record", o.record_path);
    // Frames take every frame-<digits>.png name in their folder.
    const fs::path font(font_path);
    std::error_code ec;
    if (!o.frames_dir.empty() && is_frame_file(font.filename()) &&
        fs::equivalent(font.parent_path().empty() ? "." : font.parent_path(), o.frames_dir, ec))
        return over("--frames", o.frames_dir);
    return {};
}

std::string validate_outputs(const options& o) {
    for (const screenshot_request& s : o.screenshots)
        if (std::string why = check_output_file("--screenshot", s.path); !why.empty()) return why;
    if (!o.record_path.empty())
        if (std::string why = check_output_file("--record", o.record_path); !why.empty())
            return why;
    if (!o.frames_dir.empty())
        if (std::string why = check_frames_dir(o.frames_dir, o.overwrite); !why.empty()) return why;
    if (!o.screenshot_dir.empty())
        if (std::string why = check_dir_to_make("--screenshot-dir " + in_quotes(o.screenshot_dir),
                                                as_directory(o.screenshot_dir));
            !why.empty())
            return why;
    if (o.font_given)
        if (std::string why = check_font(o.font_path); !why.empty()) return why;
    return {};
}

}  // namespace host
