// Options are one table (host/cli/option_table.h): a name, whether it takes a value, how
// the value lands in `options` and what --help says of it. Parsing walks argv once against
// it; --help and the manual's option list are made from it (help.cpp); nothing else knows
// the option names.
#include "host/cli/options.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "host/cli/nearest_name.h"
#include "host/cli/option_table.h"
#include "host/cli/record_format.h"

#ifndef BBS_VERSION
// Stands in when the build sets no BBS_VERSION. A value from the build must be a quoted string
// literal as well, since version_text() joins it to its neighbours at compile time.
#define BBS_VERSION "unknown"
#endif

namespace host {

namespace {

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Folds only `s`, so `suffix` must be given in lower case: "SHOT.PNG" ends with ".png", but a
// suffix of ".PNG" would match nothing.
bool ends_with_nocase(std::string_view s, std::string_view suffix) {
    // Without this test the subtraction below would wrap round for a text shorter than the suffix,
    // and substr would throw.
    if (s.size() < suffix.size()) return false;
    s = s.substr(s.size() - suffix.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// Stores nothing until the whole script has parsed. keys_given is set even for an empty script,
// which is how `--keys=` comes to press nothing instead of getting the default keys that
// parse_options fills in.
std::string set_keys(options& o, std::string_view v) {
    auto keys = parse_key_script(v);
    if (!keys) return keys.error;
    o.key_script = std::string(v);
    o.keys = std::move(keys.value);
    o.keys_given = true;
    return {};
}

// Cuts at the first "=", so the file name may hold more of them: "9s=a=b.png" is the time "9s" and
// the path "a=b.png". The path is checked before the time, so a value wrong in both is reported
// for its path.
std::string set_screenshot(options& o, std::string_view v) {
    const auto eq = v.find('=');
    if (eq == std::string_view::npos) return in_quotes(v) + " is not WHEN=FILE.png";
    const std::string_view path = v.substr(eq + 1);
    if (path.empty()) return in_quotes(v) + " has no file after \"=\"";
    if (!ends_with_nocase(path, ".png") && !ends_with_nocase(path, ".ans"))
        return in_quotes(path) + " does not end in .png or .ans";
    auto when = parse_time_spec(v.substr(0, eq));
    if (!when) return when.error;
    // Appends where the other setters overwrite; this is what makes the option's each_counts true.
    o.screenshots.push_back({when.value, std::string(path)});
    return {};
}

std::string set_until(options& o, std::string_view v) {
    auto when = parse_time_spec(v);
    if (!when) return when.error;
    o.until = when.value;
    return {};
}

// The words are compared exactly, so "Screen" is refused. A refused value leaves o.console as it
// was.
std::string set_console(options& o, std::string_view v) {
    if (v == "screen")
        o.console = console_mode::screen;
    else if (v == "stdout")
        o.console = console_mode::redirected;
    else
        return in_quotes(v) + " is not screen or stdout";
    return {};
}

// The extension alone picks the format. Only the path is kept, and parse_options asks
// record_format_for again when it needs the format, so the two cannot disagree.
std::string set_record(options& o, std::string_view v) {
    if (record_format_for(v) == record_format::none)
        return in_quotes(v) + " does not end in " + std::string(record_extensions);
    o.record_path = std::string(v);
    return {};
}

// The field is a template argument, not a parameter, so that each instance has the plain signature
// of option_setter and can stand in the table. --record-shape uses it directly, --shape through
// set_still_shape.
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

// --shape: a recording's two shapes, or a size of the stills' own.
std::string set_still_shape(options& o, std::string_view v) {
    // Clears a size left by an earlier --shape: after "--shape=1600x1200 --shape=4:3" no size
    // remains beside the named shape.
    if (v == "native" || v == "4:3") {
        o.shape_size = {};
        return set_shape<&options::shape>(o, v);
    }
    // A value with no "x" was probably meant as a word, so this message lists the words too. One
    // with an "x", such as "0x200", goes on to parse_picture_size and gets its message about the
    // sides.
    if (v.find_first_of("xX") == std::string_view::npos)
        return in_quotes(v) + " is not native, 4:3 or a size WxH";
    auto size = parse_picture_size(v);
    if (!size) return size.error;
    o.shape = picture_shape::sized;
    o.shape_size = size.value;
    return {};
}

// --record-size: a size players show at 4:3 as it is, with square pixels; 4:2:0 video
// needs its height even (the width of such a size always is).
std::string set_record_size(options& o, std::string_view v) {
    picture_size size;
    // The two named sizes skip the test below, so they have to meet it themselves: 3 * 1440 = 4 *
    // 1080 = 4320, and 3 * 2880 = 4 * 2160 = 8640.
    if (v == "hd") {
        size = {1440, 1080};
    } else if (v == "4k") {
        size = {2880, 2160};
    } else {
        auto asked = parse_picture_size(v);
        if (!asked) return asked.error;
        size = asked.value;
        // Multiplying across keeps the 4:3 test exact, with no rounding: 1600x1200 gives 4800 on
        // both sides, while 1366x768 gives 4098 against 3072. Sides have at most five digits here,
        // so the products fit in 32 bits. 100x75 is 4:3 but fails for its odd height.
        if (3 * size.w != 4 * size.h || size.h % 2 != 0 || size.w < 160)
            return in_quotes(v) + " is not a 4:3 size with an even height from 160x120 " +
                   "(1440x1080, 1600x1200, ...), hd or 4k";
    }
    // --record-shape writes record_shape too, so the later of the two options decides. It leaves
    // record_size alone, so that size counts only while record_shape is `sized`.
    o.record_shape = picture_shape::sized;
    o.record_size = size;
    return {};
}

std::string set_quality(options& o, std::string_view v) {
    // The last message of this function spells these names out again, as does the help text; a new
    // step has to be added in all three places.
    constexpr std::pair<std::string_view, video_quality> steps[] = {
        {"low", video_quality::low},
        {"medium", video_quality::medium},
        {"high", video_quality::high},
        {"max", video_quality::max},
    };
    for (const auto& [name, step] : steps)
        if (v == name) {
            o.quality = step;
            return {};
        }
    return in_quotes(v) + " is not low, medium, high or max";
}

// A rate of 0 stands for native, and parse_options relies on that to tell whether a fixed rate was
// asked for. The accepted numbers all have two digits ending in 0, so the first digit is enough:
// '6' - '0' is 6, times 10 is 60.
std::string set_record_rate(options& o, std::string_view v) {
    if (v == "native")
        o.record_rate = 0;
    else if (v == "60" || v == "50" || v == "30")
        o.record_rate = (v[0] - '0') * 10;
    else
        return in_quotes(v) + " is not native, 60, 50 or 30";
    return {};
}

std::string set_scale(options& o, std::string_view v) {
    int n = 0;
    // The limit is tested before each multiplication, so a long row of digits stops early and
    // cannot overflow. With a limit of 16, "9999" becomes 9, then 99, and the third digit ends the
    // loop with -1.
    for (char c : v) {
        if (c < '0' || c > '9' || n > max_scale) {
            n = -1;
            break;
        }
        n = n * 10 + (c - '0');
    }
    // The -1 set for a bad character falls below the range, so one test and one message cover both
    // a non-number and a number out of range.
    if (n < min_scale || n > max_scale)
        return in_quotes(v) + " is not a whole number from " + std::to_string(min_scale) + " to " +
               std::to_string(max_scale);
    o.scale = n;
    return {};
}

// --nearest and --smooth write the same field, so when both are given the later one holds. The
// value goes unnamed because these options take none.
template <scaling value>
std::string set_filter(options& o, std::string_view) {
    o.filter = value;
    return {};
}

// `value` is what the option's presence stores: true for most flags, false for --no-page-echo,
// which turns page_echo off.
template <bool options::*flag, bool value = true>
std::string set_flag(options& o, std::string_view) {
    o.*flag = value;
    return {};
}

// No word here brings back the detected colours: once the option is given, a later one can only
// choose another of the three.
std::string set_terminal_colors(options& o, std::string_view v) {
    if (v == "16")
        o.colors = terminal_colors::sixteen;
    else if (v == "256")
        o.colors = terminal_colors::two_five_six;
    else if (v == "truecolor")
        o.colors = terminal_colors::truecolor;
    else
        return in_quotes(v) + " is not 16, 256 or truecolor";
    return {};
}

// "auto" is accepted as a word of its own, so a later --terminal-graphics=auto undoes an earlier
// "sixel" or "kitty".
std::string set_terminal_graphics(options& o, std::string_view v) {
    if (v == "auto")
        o.graphics = terminal_graphics::automatic;
    else if (v == "symbols")
        o.graphics = terminal_graphics::symbols;
    else if (v == "sixel")
        o.graphics = terminal_graphics::sixel;
    else if (v == "kitty")
        o.graphics = terminal_graphics::kitty;
    else
        return in_quotes(v) + " is not auto, symbols, sixel or kitty";
    return {};
}

std::string set_charset(options& o, std::string_view v) {
    if (v == "utf8" || v == "utf-8")
        o.charset = terminal_charset_choice::utf8;
    else if (v == "cp437")
        o.charset = terminal_charset_choice::cp437;
    else
        return in_quotes(v) + " is not utf8 or cp437";
    return {};
}

// A whole number from `low` to `high`, or -1.
long whole_number(std::string_view v, long low, long high) {
    long n = 0;
    // The loop below would leave 0 for an empty text, which a caller with a `low` of 0 would take
    // for a number.
    if (v.empty()) return -1;
    for (char c : v) {
        // Testing against `high` before multiplying bounds n: with set_baud's 100,000,000 the
        // largest value reached is 1,000,000,009, which fits even a 32-bit long. A larger `high`
        // needs that sum done again.
        if (c < '0' || c > '9' || n > high) return -1;
        n = n * 10 + (c - '0');
    }
    // The last digit can still carry n past `high`, so the range is tested once more: with a limit
    // of 70, "700" passes the loop as 7, 70, 700 and is refused here. Since -1 means failure,
    // `low` must not be negative.
    return n < low || n > high ? -1 : n;
}

std::string set_terminal_fps(options& o, std::string_view v) {
    const long n = whole_number(v, 1, max_terminal_fps);
    if (n < 0)
        return in_quotes(v) + " is not a whole number from 1 to " +
               std::to_string(max_terminal_fps);
    o.terminal_fps = int(n);
    return {};
}

std::string set_baud(options& o, std::string_view v) {
    // The message below writes both limits out by hand, so they must be changed together.
    constexpr long most = 100'000'000;
    const long n = whole_number(v, 10, most);
    if (n < 0) return in_quotes(v) + " is not a whole number of bits a second from 10 to 100000000";
    o.baud = n;
    return {};
}

// Given more than once, an option's last value wins, as in most tools; only one whose every
// value counts (--screenshot) adds them up.
constexpr bool last_wins = false, each_counts = true;
// Fills window_only, the last member of option_spec. Rows that leave it out get the default,
// false, and are never named in the headless warning.
constexpr bool for_window = true;

std::string set_frames(options& o, std::string_view v) {
    // The value is a view into the caller's arguments, so the text is copied into a string that
    // the options own.
    o.frames_dir = std::string(v);
    return {};
}

std::string set_screenshot_dir(options& o, std::string_view v) {
    o.screenshot_dir = std::string(v);
    return {};
}

std::string set_font(options& o, std::string_view v) {
    o.font_path = std::string(v);
    // Marks the path as given on the command line, so that this need not be guessed from
    // font_path.
    o.font_given = true;
    return {};
}

// In the order --help lists them, each with the text --help shows before it (a group's
// heading) and its help lines, as --help shows them in the column after the option;
// @KEYS@ and @FONTS@ stand for the default key script and font places.
constexpr option_spec table[] = {
    {"--headless", "", "", takes::nothing, last_wins, set_flag<&options::headless>, "\nRunning:\n",
     "run in virtual time, with no window"},
    {"--keys", "SCRIPT", "", takes::value_or_empty, last_wins, set_keys, "",
     "the keys a headless run presses (see below);\n"
     "default \"@KEYS@\""},
    {"--until", "WHEN", "", takes::value, last_wins, set_until, "",
     "stop at WHEN even if the intro has not ended"},
    {"--console", "screen|stdout", "", takes::value, last_wins, set_console, "",
     "where the intro's printed page goes: to the screen\n"
     "(the default), or to standard output as if\n"
     "redirected under DOS, the bytes DOS writes (tabs\n"
     "kept, each line ending in CR LF; 1,190 bytes for\n"
     "the page), and the screen stays empty as on DOS"},
    {"--font", "FILE", "", takes::value, last_wins, set_font, "",
     "the PSF console font for text mode (default: the\n"
     "first that is there of\n"
     "@FONTS@;\n"
     "BINDIR is the directory bbs-intro is in);\n"
     "only a regular file is read: a FIFO or a device,\n"
     "which might never end, is refused"},
    {"--screenshot", "WHEN=FILE", "", takes::value, each_counts, set_screenshot,
     "\nOutput (in a window as well as headless):\n",
     "the frame on the screen at WHEN as FILE: a PNG\n"
     "(see --shape), or for a FILE.ans the text screen\n"
     "as ANSI art (code page 437, colour codes and a\n"
     "SAUCE record, as boards showed screens; not made\n"
     "when graphics are on the screen then); may be\n"
     "given many times"},
    {"--frames", "DIR", "", takes::value, last_wins, set_frames, "",
     "every displayed frame as DIR/frame-000000.png,\n"
     "DIR/frame-000001.png, ... (DIR is made if missing)"},
    {"--record", "FILE", "", takes::value, last_wins, set_record, "",
     "the whole run, of the kind FILE's extension names:\n"
     ".gif (animated GIF, at most 50 frames a second),\n"
     ".mp4 (H.264), .webm (VP9) or .mkv (lossless FFV1,\n"
     "exactly the colours shown); videos keep every frame\n"
     "at the monitor's 70.09 Hz (see --record-rate) and\n"
     "play at 4:3; on a terminal a line shows how far it\n"
     "is, and one at the end what was written (--quiet)"},
    {"--overwrite", "", "", takes::nothing, last_wins, set_flag<&options::overwrite>, "",
     "let --frames replace the frame files already in DIR\n"
     "(a DIR that holds some is refused otherwise)"},
    {"--shape", "native|4:3|WxH", "", takes::value, last_wins, set_still_shape, "",
     "the shape of screenshots, F12 shots and frames:\n"
     "native (the default) as the VGA drew them, 320x200\n"
     "or 720x400; 4:3 at 720x540 in both modes, the shape\n"
     "the monitor showed, every dot column kept; or any\n"
     "size WxH (1600x1200, say), scaled sharply as the\n"
     "window is. Each PNG says its pixels' shape (pHYs),\n"
     "so that viewers show it at 4:3"},
    {"--record-shape", "native|4:3", "", takes::value, last_wins, set_shape<&options::record_shape>,
     "",
     "the shape of a recording: 4:3 (the default) at\n"
     "1440x1080 for .mp4 and 720x540 for the others, or\n"
     "native at 640x400 (text mode without each cell's\n"
     "ninth dot column)"},
    {"--record-size", "WxH|hd|4k", "", takes::value, last_wins, set_record_size, "",
     "a recording at any 4:3 size with an even height,\n"
     "scaled sharply as the window is (.mkv too); hd is\n"
     "1440x1080, 4k 2880x2160"},
    {"--quality", "low|medium|high|max", "", takes::value, last_wins, set_quality, "",
     "how much of the picture .mp4 and .webm keep, each\n"
     "step a constant quality of the codec's own (crf);\n"
     "default high, above 40 dB PSNR against the\n"
     "lossless .mkv in the codec's colours"},
    {"--record-rate", "native|60|50|30", "", takes::value, last_wins, set_record_rate, "",
     "frames a second of a video: native (the default)\n"
     "keeps every frame at 70.09 Hz; 60, 50 or 30 take\n"
     "the frame on the screen at each tick, as a capture\n"
     "card does, for sites that cap the rate"},
    {"--quiet", "", "-q", takes::nothing, last_wins, set_flag<&options::quiet>, "",
     "no progress line while recording and no closing\n"
     "line naming what was written (both are shown only\n"
     "when standard error is a terminal)"},
    {"--scale", "N", "", takes::value, last_wins, set_scale, "\nWindow:\n",
     "start at N x 640x480, N from 1 to 16 (default: the\n"
     "largest 4:3 size that the screen has room for)",
     for_window},
    {"--fullscreen", "", "", takes::nothing, last_wins, set_flag<&options::fullscreen>, "",
     "start fullscreen", for_window},
    {"--integer-scale", "", "", takes::nothing, last_wins, set_flag<&options::integer_scale>, "",
     "scale by whole multiples on both axes, the pair\n"
     "nearest 4:3 that fits",
     for_window},
    {"--nearest", "", "", takes::nothing, last_wins, set_filter<scaling::nearest>, "",
     "scale with plain nearest pixels, unevenly sized", for_window},
    {"--smooth", "", "", takes::nothing, last_wins, set_filter<scaling::smooth>, "",
     "scale smoothly (blurred) instead of sharp pixels;\n"
     "the default, sharp, gives every pixel the same\n"
     "size and blends only the edges between pixels",
     for_window},
    {"--vsync", "", "", takes::nothing, last_wins, set_flag<&options::vsync>, "",
     "show the latest frame at the monitor's own refresh", for_window},
    {"--screenshot-dir", "DIR", "", takes::value, last_wins, set_screenshot_dir, "",
     "where F12 saves its screenshots (default: the\n"
     "current directory)",
     for_window},
    {"--no-page-echo", "", "", takes::nothing, last_wins, set_flag<&options::page_echo, false>, "",
     "do not copy the final page to the terminal when\n"
     "the run ends (done only when standard output is\n"
     "a terminal and the page went to the screen)"},
    {"--terminal", "", "", takes::nothing, last_wins, set_flag<&options::terminal>, "\nTerminal:\n",
     "play in the terminal on standard input and output\n"
     "(the default without a display when both are\n"
     "terminals); Esc ends the page, Ctrl+C the run"},
    {"--terminal-colors", "16|256|truecolor", "", takes::value, last_wins, set_terminal_colors, "",
     "the terminal's colours (default: from COLORTERM,\n"
     "TERM and libchafa's terminal database)"},
    {"--terminal-graphics", "auto|symbols|sixel|kitty", "", takes::value, last_wins,
     set_terminal_graphics, "",
     "how the graphics show: character cells (symbols),\n"
     "or sixel or kitty images where the terminal has\n"
     "them (auto, the default, asks the terminal)"},
    {"--charset", "utf8|cp437", "", takes::value, last_wins, set_charset, "",
     "the terminal's characters: UTF-8, or code page 437\n"
     "as raw bytes, for BBS terminals (default: the\n"
     "locale's; ASCII stand-ins in a locale of neither)"},
    {"--terminal-fps", "N", "", takes::value, last_wins, set_terminal_fps, "",
     "send at most N frames a second, 1 to 70 (default\n"
     "70); a slower terminal gets fewer, never late ones"},
    {"--baud", "N", "", takes::value, last_wins, set_baud, "",
     "send the bytes as a modem of N bits a second would\n"
     "(ten bits a byte), as callers saw pages arrive"},
    {"--help", "", "-h", takes::nothing, last_wins, set_flag<&options::help>,
     "\n"
     "  Keys in the window: Alt+Enter or F11 toggles fullscreen; F12 saves what the\n"
     "  window shows as a PNG (see --shape) and names it on standard error; closing\n"
     "  the window ends the run. Every other key goes to the emulated PC.\n"
     "\n",
     "this text"},
    {"--version", "", "", takes::nothing, last_wins, set_flag<&options::version>, "",
     "the version"},
};

// Names must match in full and in case; there are no abbreviations. The alias is tested for being
// empty first, or an empty name would match the first row without one. The pointer leads into the
// static table and stays valid.
const option_spec* find_option(std::string_view name) {
    for (const option_spec& rule : table)
        if (rule.name == name || (!rule.alias.empty() && rule.alias == name)) return &rule;
    return nullptr;
}

// Only main names are offered as hints, not aliases. "--headles" is one edit from "--headless" and
// gets it; "--full" is too far from any name but starts only "--fullscreen". "--rec" starts
// several names and is near none, so it gets the pointer to --help.
std::string unknown_option(std::string_view name) {
    std::vector<std::string_view> names;
    for (const option_spec& rule : table) names.push_back(rule.name);
    const std::string_view meant = nearest_name(name, names);
    if (meant.empty()) return "unknown option " + in_quotes(name) + " (see --help)";
    return "unknown option " + in_quotes(name) + ": did you mean " + std::string(meant) + "?";
}

// One line for all the window's options a headless run was given.
std::string window_options_warning(const std::vector<std::string_view>& given) {
    // Builds "A is", "A and B are" or "A, B and C are". The test for the first name comes before
    // the one for the last, so a single name gets no "and" in front. The caller passes at least
    // one name.
    std::string names;
    for (std::size_t i = 0; i < given.size(); ++i)
        names += (i == 0 ? "" : i + 1 == given.size() ? " and " : ", ") + std::string(given[i]);
    return names + (given.size() == 1 ? " is" : " are") + " for the window; a --headless run " +
           (given.size() == 1 ? "ignores it" : "ignores them");
}

}  // namespace

std::span<const option_spec> option_table() { return table; }

parsed<picture_size> parse_picture_size(std::string_view text) {
    // Cuts at the first "x"; a second one, as in "640x480x2", ends up in the height's digits and
    // is refused there.
    const auto x = text.find_first_of("xX");
    // A side in digits only, no sign or leading zero, up to the limit.
    auto side = [](std::string_view digits, std::uint32_t& out) {
        // Five digits at most keep n below 100,000, so the sum cannot overflow before it is
        // compared with the limit. Refusing a leading 0 also rules out a side of 0.
        if (digits.empty() || digits.size() > 5 || digits[0] == '0') return false;
        std::uint32_t n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + std::uint32_t(c - '0');
        }
        out = n;
        return n <= max_picture_side;
    };
    picture_size size;
    // The test for a missing "x" has to come first: npos + 1 wraps to 0, and the second substr
    // would then read the whole text as the height.
    if (x == std::string_view::npos || !side(text.substr(0, x), size.w) ||
        !side(text.substr(x + 1), size.h))
        return {{},
                in_quotes(text) + " is not a size WxH, each side from 1 to " +
                    std::to_string(max_picture_side)};
    return {size, {}};
}

// Applies the options from left to right on top of the defaults and stops at the first error.
// Checks that depend on two options wait until after the loop, because the options may come in
// either order.
parsed<options> parse_options(std::span<const std::string_view> args) {
    parsed<options> out;
    options& o = out.value;
    // Returns fresh options with the message, so settings applied before the error do not reach
    // the caller.
    auto fail = [&](std::string message) { return parsed<options>{{}, std::move(message)}; };

    std::vector<std::string_view> window_options;  // as given, each once
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // The first "--" is accepted and skipped, but as there are no positional arguments,
        // whatever follows it is refused, a second "--" included.
        if (arg == "--" && !options_ended) {
            options_ended = true;
            continue;
        }
        // The length is tested before arg[0], which an empty argument does not have. A lone "-" is
        // refused here too.
        if (options_ended || arg.size() < 2 || arg[0] != '-')
            return fail("unexpected argument " + in_quotes(arg));

        // Only the first "=" separates: "--screenshot=9s=a.png" leaves "9s=a.png" for the setter.
        // Without one, eq is npos and substr returns the whole argument as the name.
        const auto eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const option_spec* rule = find_option(name);
        if (!rule) return fail(unknown_option(name));
        // Noted whether or not --headless has been seen, since it may still follow. Comparing by
        // the table's name lists a repeated "--scale=2 --scale=3" once.
        if (rule->window_only && std::find(window_options.begin(), window_options.end(),
                                           rule->name) == window_options.end())
            window_options.push_back(rule->name);

        std::string_view value;
        if (eq != std::string_view::npos) {
            if (rule->arg == takes::nothing) return fail(std::string(name) + " takes no value");
            value = arg.substr(eq + 1);
        } else if (rule->arg != takes::nothing) {
            // A next argument starting with "--" is taken for another option, so "--keys
            // --headless" reports a missing value. A value that really starts so can be given
            // after "=", as in "--frames=--out". One dash is let through.
            if (i + 1 == args.size() || args[i + 1].starts_with("--"))
                return fail(std::string(name) + " needs a value");
            // Steps past the value, or the next round would read it as an option.
            value = args[++i];
        }
        // Catches both "--font=" and an empty separate argument. Options marked value_or_empty,
        // such as --keys, pass, and their setter sees the empty text.
        if (rule->arg == takes::value && value.empty())
            return fail(std::string(name) + " needs a value");

        // Setters return only the reason; the name is put in front here as the user typed it,
        // giving for example: --scale: "0" is not a whole number from 1 to 16.
        if (std::string why = rule->apply(o, value); !why.empty())
            return fail(std::string(name) + ": " + why);
        // Help and version end the parse at once: later arguments are not looked at, even wrong
        // ones, and the steps after the loop are skipped, so the default keys are not filled in.
        // An error further left is still reported.
        if (o.help || o.version) return out;
    }

    // Asks keys_given instead of testing for an empty list, which is also what an empty script
    // gives. The error is not read, so default_key_script has to be a script that parses.
    if (!o.keys_given) o.keys = parse_key_script(default_key_script).value;
    // "--record-rate=native" stores 0 and so goes with a GIF; 60, 50 and 30 do not.
    if (o.record_rate != 0 && record_format_for(o.record_path) == record_format::gif)
        return fail(
            "--record-rate is for videos: a GIF keeps its own rate (at most 50 frames "
            "a second)");
    // A warning, not an error: the run goes ahead and the parsed window settings stay in the
    // options.
    if (o.headless && !window_options.empty())
        o.warnings.push_back(window_options_warning(window_options));
    return out;
}

parsed<options> parse_options(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    // Starts at 1 to leave out the program's name. With no further arguments the list is empty and
    // the result is the defaults with the default keys.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse_options(args);
}

std::string frame_file(std::string_view dir, std::uint64_t number) {
    // Room for the longest name: 6 characters of "frame-", 20 digits for the largest 64-bit
    // number, 4 of ".png" and the closing zero make 31.
    char name[32];
    // Six digits are a minimum width: 7 gives frame-000007.png, and 1000000 is written with all
    // seven digits, after which names no longer sort in frame order. The cast matches %llu on
    // platforms where uint64_t is another type.
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(number));
    std::string path(dir);
    // An empty `dir` gets no slash, so the name stays relative; adding one would point at the root
    // directory.
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}

// The pieces join into one literal with static storage, so the returned view never dangles. The
// newline is part of the text.
std::string_view version_text() { return "bbs-intro " BBS_VERSION "\n"; }

}  // namespace host
