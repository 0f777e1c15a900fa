// Options are one table: a name, whether it takes a value, and how the value lands in
// `options`. Parsing walks argv once against it; nothing else knows the option names.
#include "host/cli/options.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#ifndef BBS_VERSION
#define BBS_VERSION "unknown"
#endif

namespace host {

namespace fs = std::filesystem;

namespace {

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool ends_with_nocase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    s = s.substr(s.size() - suffix.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// Each setter returns "" or the reason the value is wrong; the caller adds the option.
using setter = std::string (*)(options&, std::string_view value);

enum class takes { nothing, value, value_or_empty };

struct option_spec {
    std::string_view name;
    takes arg;
    bool repeatable;
    setter apply;
};

std::string set_keys(options& o, std::string_view v) {
    auto keys = parse_key_script(v);
    if (!keys) return keys.error;
    o.key_script = std::string(v);
    o.keys = std::move(keys.value);
    o.keys_given = true;
    return {};
}

std::string set_screenshot(options& o, std::string_view v) {
    const auto eq = v.find('=');
    if (eq == std::string_view::npos) return in_quotes(v) + " is not WHEN=FILE.png";
    const std::string_view path = v.substr(eq + 1);
    if (path.empty()) return in_quotes(v) + " has no file after \"=\"";
    if (!ends_with_nocase(path, ".png")) return in_quotes(path) + " does not end in .png";
    auto when = parse_time_spec(v.substr(0, eq));
    if (!when) return when.error;
    o.screenshots.push_back({when.value, std::string(path)});
    return {};
}

std::string set_until(options& o, std::string_view v) {
    auto when = parse_time_spec(v);
    if (!when) return when.error;
    o.until = when.value;
    return {};
}

std::string set_console(options& o, std::string_view v) {
    if (v == "auto")
        o.console = console_mode::automatic;
    else if (v == "screen")
        o.console = console_mode::screen;
    else if (v == "stdout")
        o.console = console_mode::redirected;
    else
        return in_quotes(v) + " is not auto, screen or stdout";
    return {};
}

std::string set_record(options& o, std::string_view v) {
    if (!ends_with_nocase(v, ".gif")) return in_quotes(v) + " does not end in .gif";
    o.record_path = std::string(v);
    return {};
}

template <picture_shape options::*field>
std::string set_shape(options& o, std::string_view v) {
    if (v == "native")
        o.*field = picture_shape::native;
    else if (v == "4:3")
        o.*field = picture_shape::four_three;
    else
        return in_quotes(v) + " is not native or 4:3";
    return {};
}

std::string set_scale(options& o, std::string_view v) {
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9' || n > max_scale) {
            n = -1;
            break;
        }
        n = n * 10 + (c - '0');
    }
    if (n < min_scale || n > max_scale)
        return in_quotes(v) + " is not a whole number from " + std::to_string(min_scale) + " to " +
               std::to_string(max_scale);
    o.scale = n;
    return {};
}

template <scaling value>
std::string set_filter(options& o, std::string_view) {
    o.filter = value;
    return {};
}

template <bool options::*flag, bool value = true>
std::string set_flag(options& o, std::string_view) {
    o.*flag = value;
    return {};
}

constexpr bool once = false, many = true;  // may the option be given more than once?

constexpr option_spec table[] = {
    {"--headless", takes::nothing, once, set_flag<&options::headless>},
    {"--keys", takes::value_or_empty, once, set_keys},
    {"--screenshot", takes::value, many, set_screenshot},
    {"--frames", takes::value, once,
     [](options& o, std::string_view v) {
         o.frames_dir = std::string(v);
         return std::string();
     }},
    {"--until", takes::value, once, set_until},
    {"--console", takes::value, once, set_console},
    {"--record", takes::value, once, set_record},
    {"--shape", takes::value, once, set_shape<&options::shape>},
    {"--screenshot-dir", takes::value, once,
     [](options& o, std::string_view v) {
         o.screenshot_dir = std::string(v);
         return std::string();
     }},
    {"--record-shape", takes::value, once, set_shape<&options::record_shape>},
    {"--font", takes::value, once,
     [](options& o, std::string_view v) {
         o.font_path = std::string(v);
         o.font_given = true;
         return std::string();
     }},
    {"--scale", takes::value, once, set_scale},
    {"--fullscreen", takes::nothing, once, set_flag<&options::fullscreen>},
    {"--integer-scale", takes::nothing, once, set_flag<&options::integer_scale>},
    {"--smooth", takes::nothing, once, set_filter<scaling::smooth>},
    {"--nearest", takes::nothing, once, set_filter<scaling::nearest>},
    {"--vsync", takes::nothing, once, set_flag<&options::vsync>},
    {"--no-page-echo", takes::nothing, once, set_flag<&options::page_echo, false>},
    {"--help", takes::nothing, once, set_flag<&options::help>},
    {"-h", takes::nothing, once, set_flag<&options::help>},
    {"--version", takes::nothing, once, set_flag<&options::version>},
};
constexpr std::size_t option_count = sizeof table / sizeof table[0];

const option_spec* find_option(std::string_view name) {
    for (const option_spec& rule : table)
        if (rule.name == name) return &rule;
    return nullptr;
}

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

std::string check_screenshot_dir(const std::string& dir) {
    std::error_code ec;
    const std::string what = "--screenshot-dir " + in_quotes(dir);
    if (!fs::exists(dir, ec)) return what + ": no such directory";
    if (!fs::is_directory(dir, ec)) return what + ": not a directory";
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return what + ": cannot write in it";
    return {};
}

std::string check_frames_dir(const std::string& dir_text) {
    std::error_code ec;
    fs::path dir(dir_text);
    if (!dir.has_filename() && dir.has_parent_path()) dir = dir.parent_path();  // "out/" is "out"
    const std::string what = "--frames " + in_quotes(dir_text);
    if (fs::exists(dir, ec)) {
        if (!fs::is_directory(dir, ec)) return what + ": not a directory";
        if (::access(dir.c_str(), W_OK | X_OK) != 0) return what + ": cannot write in it";
        return {};
    }
    fs::path parent = dir.parent_path();
    if (parent.empty()) parent = ".";
    if (!fs::is_directory(parent, ec))
        return what + ": neither it nor " + in_quotes(parent.string()) + " exists";
    if (::access(parent.c_str(), W_OK | X_OK) != 0)
        return what + ": it does not exist and " + in_quotes(parent.string()) + " cannot take it";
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

}  // namespace

parsed<options> parse_options(std::span<const std::string_view> args) {
    parsed<options> out;
    options& o = out.value;
    bool seen[option_count] = {};
    auto fail = [&](std::string message) { return parsed<options>{{}, std::move(message)}; };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') return fail("unexpected argument " + in_quotes(arg));

        const auto eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const option_spec* rule = find_option(name);
        if (!rule) return fail("unknown option " + in_quotes(name) + " (see --help)");

        std::string_view value;
        if (eq != std::string_view::npos) {
            if (rule->arg == takes::nothing) return fail(std::string(name) + " takes no value");
            value = arg.substr(eq + 1);
        } else if (rule->arg != takes::nothing) {
            if (i + 1 == args.size() || args[i + 1].starts_with("--"))
                return fail(std::string(name) + " needs a value");
            value = args[++i];
        }
        if (rule->arg == takes::value && value.empty())
            return fail(std::string(name) + " needs a value");

        const std::size_t index = std::size_t(rule - table);
        if (seen[index] && !rule->repeatable) return fail(std::string(name) + " given twice");
        seen[index] = true;

        if (std::string why = rule->apply(o, value); !why.empty())
            return fail(std::string(name) + ": " + why);
        if (o.help || o.version) return out;
    }

    if (!o.keys_given) o.keys = parse_key_script(default_key_script).value;
    return out;
}

parsed<options> parse_options(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse_options(args);
}

std::string validate_outputs(const options& o) {
    for (const screenshot_request& s : o.screenshots)
        if (std::string why = check_output_file("--screenshot", s.path); !why.empty()) return why;
    if (!o.record_path.empty())
        if (std::string why = check_output_file("--record", o.record_path); !why.empty())
            return why;
    if (!o.frames_dir.empty())
        if (std::string why = check_frames_dir(o.frames_dir); !why.empty()) return why;
    if (!o.screenshot_dir.empty())
        if (std::string why = check_screenshot_dir(o.screenshot_dir); !why.empty()) return why;
    if (o.font_given)
        if (std::string why = check_font(o.font_path); !why.empty()) return why;
    return {};
}

std::string frame_file(std::string_view dir, std::uint64_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(number));
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}

std::string_view version_text() { return "bbs-intro " BBS_VERSION "\n"; }

std::string_view help_text() {
    return R"(Usage: bbs-intro [options]

Shows the intro in a window, paced like a VGA monitor at 70.09 Hz, or runs it
headless in virtual time as fast as the host allows and writes what it showed.
Every option takes its value as "--name value" or "--name=value".

Running:
  --headless                run in virtual time, with no window
  --keys SCRIPT             the keys a headless run presses (see below);
                            default "space@8s,esc@16s"
  --until WHEN              stop at WHEN even if the intro has not ended
  --console auto|screen|stdout
                            where the intro's printed page goes: to the screen,
                            or to standard output as if redirected under DOS
                            (the bytes DOS writes: tabs kept, each line ending
                            in CR LF; 1,190 bytes for the page); auto (the
                            default) picks stdout when bbs-intro's own
                            standard output is not a terminal
  --font FILE               the PSF console font for text mode (default
                            /usr/share/consolefonts/default8x16.psf.gz)

Output (in a window as well as headless):
  --screenshot WHEN=FILE.png
                            the frame on the screen at WHEN as a PNG (see
                            --shape); may be given many times
  --frames DIR              every displayed frame as DIR/frame-000000.png,
                            DIR/frame-000001.png, ... (DIR is made if missing)
  --record FILE.gif         an animated GIF of the whole run
  --shape native|4:3        the shape of screenshots, F12 shots and frames:
                            native (the default) as the VGA drew them, 320x200
                            or 720x400; 4:3 at 720x540 in both modes, the shape
                            the monitor showed, every dot column kept
  --record-shape native|4:3 the shape of a recording: 4:3 (the default) at
                            720x540, or native at 640x400 (text mode without
                            each cell's ninth dot column)

Window:
  --scale N                 start at N x 640x480, N from 1 to 16 (default: the
                            largest 4:3 size that the screen has room for)
  --fullscreen              start fullscreen
  --integer-scale           scale by whole multiples on both axes, the pair
                            nearest 4:3 that fits
  --nearest                 scale with plain nearest pixels, unevenly sized
  --smooth                  scale smoothly (blurred) instead of sharp pixels;
                            the default, sharp, gives every pixel the same
                            size and blends only the edges between pixels
  --vsync                   show the latest frame at the monitor's own refresh
  --screenshot-dir DIR      where F12 saves its screenshots (default: the
                            current directory)
  --no-page-echo            do not copy the final page to the terminal when
                            the run ends (done only when standard output is
                            a terminal and the page went to the screen)

  Keys in the window: Alt+Enter or F11 toggles fullscreen; F12 saves what the
  window shows as a PNG (see --shape) and names it on standard error; closing
  the window ends the run. Every other key goes to the emulated PC.

  -h, --help                this text
  --version                 the version

Times (WHEN):
  9s  20.5s  1500ms  0.25s  virtual time since power-on, exact as written
  f630                      as display frame 630 begins (the first frame is f0)
  Up to 24 hours.

Key scripts (SCRIPT):
  KEY@WHEN[+HOLD], ...      presses in the order given; spaces around the parts
                            are allowed; HOLD is how long the key stays down,
                            in s or ms (default 100ms); "" presses nothing
  Keys (any case): a-z 0-9 space enter esc tab backspace f1-f12
    up down left right home end pgup pgdn insert delete
    shift rshift ctrl rctrl alt ralt lwin rwin capslock numlock scrolllock
    minus equals lbracket rbracket semicolon apostrophe grave backslash
    comma period slash kp0-kp9 kpplus kpminus kpmultiply kpdivide kpperiod
    kpenter
    (also: return escape ins del pageup pagedown lshift lctrl lalt dot quote
    backquote leftbracket rightbracket kpstar kpslash kpdot)

  Any key ends the graphics; Esc ends the page. Examples:
    bbs-intro --headless --keys "space@9s,esc@20.5s" --screenshot 20s=page.png
    bbs-intro --headless --keys "space@f630, esc@20s+2s" --record run.gif
    bbs-intro --headless --keys "" --until 5s --frames frames

Exit status: 0 after a run, 2 when the command line is wrong or the run cannot
start.
)";
}

}  // namespace host
