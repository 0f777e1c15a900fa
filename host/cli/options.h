// The command line of bbs-intro: what to run, for how long, and what to write.
//
// Parsing only reads argv and validating only looks at the file system; neither prints,
// exits, throws or creates anything. On an error the caller prints
// "bbs-intro: <message>" and exits with status 2.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/cli/key_script.h"
#include "host/cli/record_format.h"
#include "host/cli/time_spec.h"
#include "monitor/image.h"
#include "monitor/scaler.h"
#include "platform/emulated/machine_roles.h"

namespace host {

inline constexpr std::string_view program_name = "bbs-intro";
inline constexpr std::string_view default_key_script = "space@8s,esc@16s";
// Where the console font is looked for when no --font is given, the first there first: the
// copy bbs-intro's package carries, found from the executable's own directory as the window
// module is (so it works under any prefix), then the VGA's own font where Debian's
// console-data package puts it. The one list of them: the loader, --help and the manual
// take it from here.
struct font_place {
    bool from_program_dir;  // `path` is relative to the directory of the executable
    const char* path;
    const char* whose;  // for --help
};
inline constexpr font_place default_font_places[] = {
    {true, "../share/bbs-intro/default8x16.psf.gz", "bbs-intro's package"},
    {false, "/usr/share/consolefonts/default8x16.psf.gz", "console-data's"},
};
inline constexpr int min_scale = 1, max_scale = 16;

// Where the page goes: `screen`, into text memory on the emulated screen (the default
// everywhere), or `redirected`, to standard output (`--console stdout`), the screen staying
// empty as on DOS. The machine's own type, so a run hands it on as it is.
using console_mode = emu::console_target;

// How the window scales the picture (monitor/scaler.h).
using scaling = monitor::scale_filter;

// The shape of captured pictures (see host/capture/shape.h): as the raster draws them, at
// the display's 4:3 with every dot column kept, or at a size of the user's (stills only).
enum class picture_shape { native, four_three, sized };

using monitor::picture_size;
// The largest width or height a size may ask for.
inline constexpr std::uint32_t max_picture_side = 8192;

// "WxH" (or "WXH"): whole numbers from 1 to max_picture_side.
parsed<picture_size> parse_picture_size(std::string_view text);

// What the terminal host shows (host/terminal/): chosen from the environment unless asked.
enum class terminal_colors { automatic, sixteen, two_five_six, truecolor };
enum class terminal_graphics { automatic, symbols, sixel, kitty };
enum class terminal_charset_choice { locale, utf8, cp437 };
inline constexpr int max_terminal_fps = 70;

struct screenshot_request {
    time_spec when;
    std::string path;  // ends in .png, or .ans for the text screen as ANSI art
};

struct options {
    // Running.
    bool headless = false;
    std::string key_script{default_key_script};  // as written; parse_options fills `keys`
    bool keys_given = false;
    std::vector<key_press> keys;
    std::optional<time_spec> until;
    console_mode console = console_mode::screen;
    std::string font_path;  // --font FILE; empty: the first of default_font_places
    bool font_given = false;

    // Output.
    std::vector<screenshot_request> screenshots;  // in the order given
    std::string frames_dir;                       // empty: no frame files
    std::string record_path;  // empty: no recording; else .gif, .mp4, .webm or .mkv
    bool overwrite = false;   // --frames may replace frame files
    picture_shape shape = picture_shape::native;  // screenshots, F12 shots and frame files
    picture_size shape_size;                      // when `shape` is sized
    picture_shape record_shape = picture_shape::four_three;
    picture_size record_size;  // when `record_shape` is sized (--record-size)
    video_quality quality = default_video_quality;
    int record_rate = 0;  // frames a second of a video; 0: every frame, at the monitor's rate
    bool quiet = false;   // no progress line, no closing line
    std::string screenshot_dir;  // where F12 puts its shots; empty: the working directory

    // Window.
    int scale = 0;  // 0: as large as the screen has room for
    bool fullscreen = false;
    bool integer_scale = false;
    scaling filter = scaling::sharp;
    bool vsync = false;
    bool page_echo = true;

    // Terminal.
    bool terminal = false;
    terminal_colors colors = terminal_colors::automatic;
    terminal_graphics graphics = terminal_graphics::automatic;
    terminal_charset_choice charset = terminal_charset_choice::locale;
    int terminal_fps = max_terminal_fps;
    long baud = 0;  // 0: as fast as the terminal takes the bytes

    // Asked for instead of a run; parsing stops at either.
    bool help = false;
    bool version = false;

    // Said once on standard error before the run, which goes on: e.g. that window options
    // mean nothing to a headless run.
    std::vector<std::string> warnings;
};

// `args` are the arguments after the program name. Each option is "--name value" or
// "--name=value"; a value that starts with "--" counts as missing. "--" ends the options
// (bbs-intro takes no other arguments, so nothing may follow it). An unknown option's
// message names the nearest known one when it looks like a typo of it.
parsed<options> parse_options(std::span<const std::string_view> args);
parsed<options> parse_options(int argc, const char* const* argv);

// Checks, before the run, that every output can be written: the directory of each
// screenshot and of the recording exists and is writable, the frames and F12 directories
// are ones (or can be made in a writable parent), and a --font names a readable file.
// Returns "" when all is well, else the first problem.
std::string validate_outputs(const options& o);
// An output that would be written over the font file (the same file, through a link or
// another name) is refused: the run would replace what it reads its glyphs from.
std::string refuse_outputs_over(const options& o, const std::string& font_path);

// DIR/frame-000042.png: the file --frames writes for display frame `number`.
std::string frame_file(std::string_view dir, std::uint64_t number);

// The --help screen and the --version line, each ending in a newline.
std::string_view help_text();
std::string_view version_text();

// The manual's OPTIONS section (docs/bbs-intro.6) in roff, from the same table as --help;
// tools/update-man writes it into the manual.
std::string man_page_options();
// Its list of key names (the "Key names" part of KEY SCRIPTS), from the key table.
std::string man_page_key_names();

}  // namespace host
