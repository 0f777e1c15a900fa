/*
 * Settles colour depth, charset and graphics before anything is drawn. An explicit option wins;
 * otherwise environment variables, the locale and chafa's terminal database decide. The database
 * entry is looked up once, serves both the colour and the graphics questions, and is released at
 * the end. Synchronized output is not decided here and keeps the struct's default.
 */
#include "host/terminal/terminal_choice.h"

#include <chafa.h>

#include <cstring>
#include <string_view>

#include "host/run/page_echo.h"

namespace host {

namespace {

// The name must be followed directly by '=', so asking for TERM does not match TERMINFO=... An
// unset variable and an empty one both give an empty view. The result points into envp's strings
// and lasts only as long as they do.
std::string_view env(char** envp, std::string_view name) {
    for (char** e = envp; e && *e; ++e) {
        const std::string_view entry(*e);
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return entry.substr(name.size() + 1);
    }
    return {};
}

// The order of the tests is the order of precedence, and the first that matches returns.
color_depth depth_from(const options& o, char** envp, ChafaTermInfo* info) {
    switch (o.colors) {
        case terminal_colors::sixteen:
            return color_depth::indexed_16;
        case terminal_colors::two_five_six:
            return color_depth::indexed_256;
        case terminal_colors::truecolor:
            return color_depth::truecolor;
        case terminal_colors::automatic:
            break;
    }
    const std::string_view colorterm = env(envp, "COLORTERM");
    if (colorterm == "truecolor" || colorterm == "24bit") return color_depth::truecolor;
    // A TERM such as xterm-256color settles on 256 colours here, even if the database lists direct
    // colour for it; COLORTERM is what lifts it to truecolor.
    if (env(envp, "TERM").find("256color") != std::string_view::npos)
        return color_depth::indexed_256;
    // Direct colour is asked about first, so a terminal with both sequences gets the richer one.
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
        return color_depth::truecolor;
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
        return color_depth::indexed_256;
    return color_depth::indexed_16;
}

}  // namespace

terminal_choice choose_terminal(const options& o, char** envp) {
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp);
    terminal_choice c;
    c.depth = depth_from(o, envp, info);
    switch (o.charset) {
        case terminal_charset_choice::utf8:
            c.charset = terminal_charset::utf8;
            break;
        case terminal_charset_choice::cp437:
            c.charset = terminal_charset::cp437;
            break;
        // A locale that is not UTF-8 gets ASCII; code page 437 goes out only when asked for by
        // option.
        case terminal_charset_choice::locale:
            c.charset = locale_charset() == monitor::text_charset::utf8 ? terminal_charset::utf8
                                                                        : terminal_charset::ascii;
            break;
    }
    switch (o.graphics) {
        case terminal_graphics::symbols:
        case terminal_graphics::automatic:
            c.graphics = pixel_graphics::symbols;
            break;
        case terminal_graphics::sixel:
            c.graphics = pixel_graphics::sixel;
            break;
        case terminal_graphics::kitty:
            c.graphics = pixel_graphics::kitty;
            break;
    }
    // Starts from the symbols set above. Kitty is tested before sixel, so it wins when the
    // database lists both, and symbols stay when it lists neither.
    if (o.graphics == terminal_graphics::automatic) {
        if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
            c.graphics = pixel_graphics::kitty;
        else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS))
            c.graphics = pixel_graphics::sixel;
    }
    // Detection gave us a reference of our own, released only after the last query.
    chafa_term_info_unref(info);
    return c;
}

}  // namespace host
