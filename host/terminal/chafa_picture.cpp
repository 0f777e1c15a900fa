/*
 * Hands RGB pictures to a chafa canvas that is configured once, in the constructor, for a fixed
 * cell layout, colour depth and output kind. Each frame is drawn onto that same canvas, then read
 * back either cell by cell as a grid or as one printed string of terminal bytes. A change of
 * layout, depth or charset therefore needs a new object. fit_four_three() works out a layout that
 * keeps the picture's shape on cells that are not square.
 */
#include "host/terminal/chafa_picture.h"

#include <chafa.h>

#include <algorithm>

namespace host {

namespace {

constexpr char32_t cp437_blocks[] = {U'\u2580', U'\u2584', U'\u2588', U'\u258C',
                                     U'\u2590', U'\u2591', U'\u2592', U'\u2593'};

// The caller owns the returned map and must unref it.
ChafaSymbolMap* symbols_for(terminal_charset charset) {
    ChafaSymbolMap* map = chafa_symbol_map_new();
    switch (charset) {
        case terminal_charset::utf8:
            chafa_symbol_map_add_by_tags(
                map, ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                     CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID));
            // Removal has to follow the additions, since it takes out symbols they brought in. A
            // symbol that the terminal draws two columns wide would push the rest of its row out
            // of place.
            chafa_symbol_map_remove_by_tags(
                map, ChafaSymbolTags(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
            break;
        case terminal_charset::cp437:  // what a BBS terminal's font has: the block graphics
            chafa_symbol_map_add_by_tags(map, CHAFA_SYMBOL_TAG_SPACE);
            for (const char32_t c : cp437_blocks) chafa_symbol_map_add_by_range(map, c, c);
            break;
        // With the space as the one symbol, a cell shows nothing but its background colour.
        case terminal_charset::ascii:  // coloured cells only
            chafa_symbol_map_add_by_tags(map, CHAFA_SYMBOL_TAG_SPACE);
            break;
    }
    return map;
}

ChafaCanvasMode canvas_mode(color_depth depth) {
    switch (depth) {
        case color_depth::truecolor:
            return CHAFA_CANVAS_MODE_TRUECOLOR;
        case color_depth::indexed_256:
            return CHAFA_CANVAS_MODE_INDEXED_240;  // the cube and greys: the same everywhere
        case color_depth::indexed_16:
            return CHAFA_CANVAS_MODE_INDEXED_16;
    }
    return CHAFA_CANVAS_MODE_TRUECOLOR;
}

}  // namespace

// Tries the full height first and falls back to the full width. With 8 x 16 cells, 80 x 25 gives
// 25 * 16 * 4 / (8 * 3) = 66 columns by 25 rows. At 40 x 25 those 66 columns are too many, so it
// becomes 40 columns by 40 * 8 * 3 / (16 * 4) = 15 rows.
picture_layout fit_four_three(int columns, int rows, int cell_width, int cell_height) {
    // One unusable measure replaces both, because a ratio of a real size to a made-up one would
    // distort the picture.
    if (cell_width <= 0 || cell_height <= 0) cell_width = 1, cell_height = 2;
    picture_layout l;
    l.cell_width = cell_width;
    l.cell_height = cell_height;
    // width / height = 4 / 3 in pixels: columns * cell_width * 3 = rows * cell_height * 4.
    l.rows = std::max(rows, 1);
    l.columns = (l.rows * cell_height * 4) / (cell_width * 3);
    if (l.columns > columns) {
        l.columns = std::max(columns, 1);
        l.rows = std::max(1, (l.columns * cell_width * 3) / (cell_height * 4));
    }
    return l;
}

// The chafa handles live here, so the header needs no chafa types. The destructor gives up both
// references.
struct chafa_picture::state {
    ChafaCanvas* canvas = nullptr;
    ChafaTermInfo* term = nullptr;
};

chafa_picture::chafa_picture(const picture_layout& layout, color_depth depth,
                             terminal_charset charset, pixel_graphics graphics)
    : s_(std::make_unique<state>()), layout_(layout), graphics_(graphics) {
    // This setting is for the whole process, not for this canvas alone.
    chafa_set_n_threads(1);  // one caller, one core: a board runs one of us per line
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, layout.columns, layout.rows);
    chafa_canvas_config_set_cell_geometry(config, layout.cell_width, layout.cell_height);
    chafa_canvas_config_set_canvas_mode(config, canvas_mode(depth));
    chafa_canvas_config_set_pixel_mode(
        config, graphics == pixel_graphics::sixel   ? CHAFA_PIXEL_MODE_SIXELS
                : graphics == pixel_graphics::kitty ? CHAFA_PIXEL_MODE_KITTY
                                                    : CHAFA_PIXEL_MODE_SYMBOLS);
    ChafaSymbolMap* map = symbols_for(charset);
    chafa_canvas_config_set_symbol_map(config, map);
    // The config keeps what it needs of the map, so only our own reference is dropped here; the
    // same goes for the config once the canvas is made.
    chafa_symbol_map_unref(map);
    // Sharp pixel art: no dithering, and less searching than the default for a frame that
    // must be ready in a 70th of a second.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    // The factor runs from 0 to 1: higher values search longer for a better matching symbol.
    chafa_canvas_config_set_work_factor(config, 0.2f);
    s_->canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    // Every sequence chafa knows: what this terminal can show was decided before.
    s_->term = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

chafa_picture::~chafa_picture() {
    if (s_->canvas) chafa_canvas_unref(s_->canvas);
    if (s_->term) chafa_term_info_unref(s_->term);
}

// Rows are packed with no padding, three bytes a pixel, hence a stride of width * 3. Chafa scales
// the picture to the canvas, so its size need not match the layout.
void chafa_picture::draw(const monitor::image& picture) {
    chafa_canvas_draw_all_pixels(s_->canvas, CHAFA_PIXEL_RGB8, picture.rgb.data(),
                                 gint(picture.width), gint(picture.height),
                                 gint(picture.width * 3));
}

cell_grid chafa_picture::cells(const monitor::image& picture) {
    draw(picture);
    cell_grid grid(layout_.columns, layout_.rows);
    for (int row = 0; row < layout_.rows; ++row) {
        for (int col = 0; col < layout_.columns; ++col) {
            cell& c = grid.at(row, col);
            gint fg = 0, bg = 0;
            // Raw colours come in the canvas mode's own form, packed RGB or a palette index, which
            // is the form term_color has at the same depth. No call to nearest() is needed.
            chafa_canvas_get_raw_colors_at(s_->canvas, col, row, &fg, &bg);
            c.glyph = chafa_canvas_get_char_at(s_->canvas, col, row);
            // Chafa reports a transparent colour as -1, which becomes colour 0 here.
            c.fg = std::max(fg, 0);
            c.bg = std::max(bg, 0);
        }
    }
    return grid;
}

std::string chafa_picture::image(const monitor::image& picture) {
    draw(picture);
    GString* printed = chafa_canvas_print(s_->canvas, s_->term);
    std::string out(printed->str, printed->len);
    // TRUE frees the characters along with the GString, so the copy into `out` must come first.
    g_string_free(printed, TRUE);
    return out;
}

}  // namespace host
