// dosbox_match: matches DOSBox's screenshots of BBSINTRO.EXE against the host's headless
// frames of the same program, and prints what matched.
//
//   dosbox_match --host-frames DIR --font FILE.psf.gz --chart CHART.png GRAB.png...
//
// DOSBox's VGA-only machine draws through a table of 16-bit colours, so its pictures hold
// 5 bits of red, 6 of green and 5 of blue; both sides are reduced to those bits first.
// - A 640 x 400 grab is a mode 13h frame doubled both ways: it must equal a host graphics
//   frame (320 x 200), pixel for pixel.
// - A 720 x 400 grab is the page with the copper bar: its 400-line colour profile (each
//   line's background, read at the right edge where no glyph reaches) must equal some host
//   text frame's; and each of its 80 x 25 cells must hold the same character as the host's
//   last text frame. Characters are told apart by glyph, each side with its own font:
//   the host's from the console font it draws with, DOSBox's from CHART.png, DOSBox's
//   screen with codes 20h-FFh in rows of 32 from the top left. The cursor's cell (row 20,
//   column 0, where the page leaves it) blinks, so it is not compared.
// Exit status 0 when every grab matched and there was at least one of each kind.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "monitor/font.h"

namespace fs = std::filesystem;

namespace {

struct picture {
    int width = 0, height = 0;
    std::vector<std::uint16_t> pixels;  // 5/6/5
    std::uint16_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

bool read_png(const std::string& path, picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.resize(std::size_t(out.width) * out.height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = std::uint16_t((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 |
                                      rgb[3 * i + 2] >> 3);
    return true;
}

// A 640 x 400 grab back to 320 x 200, or an empty picture when its pixels are not pairs.
picture halve(const picture& p) {
    picture h;
    h.width = p.width / 2;
    h.height = p.height / 2;
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x) {
            const std::uint16_t v = p.at(2 * x, 2 * y);
            if (p.at(2 * x + 1, 2 * y) != v || p.at(2 * x, 2 * y + 1) != v ||
                p.at(2 * x + 1, 2 * y + 1) != v)
                return {};
            h.pixels.push_back(v);
        }
    return h;
}

using profile = std::vector<std::uint16_t>;
profile line_profile(const picture& p) {
    profile r;
    for (int y = 0; y < p.height; ++y) r.push_back(p.at(p.width - 1, y));
    return r;
}

// A cell's glyph as 16 lines of its first 8 dots, bit 7 leftmost: a dot is set where it
// differs from its line's background.
using glyph = std::array<std::uint8_t, 16>;
glyph cell_glyph(const picture& p, int row, int column) {
    glyph g{};
    for (int line = 0; line < 16; ++line) {
        const int y = 16 * row + line;
        const std::uint16_t background = p.at(p.width - 1, y);
        for (int dot = 0; dot < 8; ++dot)
            if (p.at(9 * column + dot, y) != background) g[line] |= std::uint8_t(0x80 >> dot);
    }
    return g;
}

using glyph_codes = std::map<glyph, std::set<int>>;

std::string codes_text(const std::set<int>& codes) {
    if (codes.empty()) return "(no character)";
    std::string s;
    for (int c : codes) {
        char b[8];
        std::snprintf(b, sizeof b, "%s%02Xh", s.empty() ? "" : "/", c);
        s += b;
    }
    return s;
}

bool load_font(const std::string& path, monitor::font& out) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    gzclose(f);
    auto loaded = monitor::parse_font(bytes.data(), bytes.size(), path);
    if (!loaded) return false;
    out = loaded.value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string frames_dir, font_path, chart_path;
    std::vector<std::string> grabs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--host-frames" && i + 1 < argc)
            frames_dir = argv[++i];
        else if (a == "--font" && i + 1 < argc)
            font_path = argv[++i];
        else if (a == "--chart" && i + 1 < argc)
            chart_path = argv[++i];
        else
            grabs.push_back(a);
    }
    if (frames_dir.empty() || font_path.empty() || chart_path.empty() || grabs.empty()) {
        std::fprintf(
            stderr,
            "usage: dosbox_match --host-frames DIR --font FILE --chart CHART.png GRAB.png...\n");
        return 2;
    }

    // The host's frames: graphics by their pixels, text by their line profiles.
    std::vector<fs::path> frame_files;
    for (const auto& e : fs::directory_iterator(frames_dir))
        if (e.path().extension() == ".png") frame_files.push_back(e.path());
    std::sort(frame_files.begin(), frame_files.end());
    std::map<std::vector<std::uint16_t>, int> graphics_frames;  // first frame number with them
    std::map<profile, int> copper_profiles;
    picture last_text;
    for (std::size_t i = 0; i < frame_files.size(); ++i) {
        picture p;
        if (!read_png(frame_files[i].string(), p)) {
            std::fprintf(stderr, "cannot read %s\n", frame_files[i].c_str());
            return 2;
        }
        if (p.width == 320 && p.height == 200) graphics_frames.emplace(p.pixels, int(i));
        if (p.width == 720 && p.height == 400) {
            copper_profiles.emplace(line_profile(p), int(i));
            last_text = p;
        }
    }
    std::printf("host: %zu frames, %zu different graphics frames, %zu different copper profiles\n",
                frame_files.size(), graphics_frames.size(), copper_profiles.size());
    if (graphics_frames.empty() || last_text.width == 0) {
        std::printf("host frames lack a graphics or a text frame\n");
        return 1;
    }

    // Characters: the host's glyphs from its font, DOSBox's from its chart.
    monitor::font font;
    if (!load_font(font_path, font)) {
        std::fprintf(stderr, "cannot read the font %s\n", font_path.c_str());
        return 2;
    }
    glyph_codes host_glyphs, dosbox_glyphs;
    for (int code = 0; code < 256; ++code) host_glyphs[font.rows[std::size_t(code)]].insert(code);
    picture chart;
    if (!read_png(chart_path, chart) || chart.width != 720 || chart.height != 400) {
        std::fprintf(stderr, "%s is no 720 x 400 text screen\n", chart_path.c_str());
        return 2;
    }
    for (int code = 0x20; code < 0x100; ++code)
        dosbox_glyphs[cell_glyph(chart, (code - 0x20) / 32, (code - 0x20) % 32)].insert(code);
    auto host_codes = [&](const glyph& g) {
        const auto it = host_glyphs.find(g);
        return it == host_glyphs.end() ? std::set<int>{} : it->second;
    };
    auto dosbox_codes = [&](const glyph& g) {
        const auto it = dosbox_glyphs.find(g);
        return it == dosbox_glyphs.end() ? std::set<int>{} : it->second;
    };
    std::vector<std::set<int>> page(80 * 25);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            page[std::size_t(row * 80 + column)] = host_codes(cell_glyph(last_text, row, column));

    int graphics = 0, graphics_matched = 0, text = 0, copper_matched = 0, page_matched = 0;
    int unknown = 0;
    for (const std::string& path : grabs) {
        const std::string name = fs::path(path).filename().string();
        picture grab;
        if (!read_png(path, grab)) {
            std::printf("%s: cannot read it\n", name.c_str());
            ++unknown;
            continue;
        }
        if (grab.width == 640 && grab.height == 400) {
            ++graphics;
            const picture frame = halve(grab);
            const auto it = graphics_frames.find(frame.pixels);
            if (it != graphics_frames.end()) {
                ++graphics_matched;
                std::printf("%s: graphics, host frame %d\n", name.c_str(), it->second);
            } else {
                std::printf("%s: graphics, MATCHES NO HOST FRAME\n", name.c_str());
            }
        } else if (grab.width == 720 && grab.height == 400) {
            ++text;
            const auto it = copper_profiles.find(line_profile(grab));
            int cells = 0, differing = 0;
            std::string first_difference;
            for (int row = 0; row < 25; ++row)
                for (int column = 0; column < 80; ++column) {
                    if (row == 20 && column == 0) continue;  // the cursor
                    ++cells;
                    const std::set<int>& want = page[std::size_t(row * 80 + column)];
                    const std::set<int> got = dosbox_codes(cell_glyph(grab, row, column));
                    bool same = false;
                    for (int c : got) same = same || want.count(c) != 0;
                    if (!same && differing++ == 0)
                        first_difference = "row " + std::to_string(row) + " column " +
                                           std::to_string(column) + ": host " + codes_text(want) +
                                           ", DOSBox " + codes_text(got);
                }
            if (it != copper_profiles.end()) ++copper_matched;
            if (differing == 0) ++page_matched;
            std::printf("%s: text, copper profile %s, page %d of %d cells the same%s%s\n",
                        name.c_str(),
                        it != copper_profiles.end()
                            ? ("of host frame " + std::to_string(it->second)).c_str()
                            : "MATCHES NO HOST FRAME",
                        cells - differing, cells, differing != 0 ? "; first difference " : "",
                        first_difference.c_str());
        } else {
            std::printf("%s: %d x %d, neither graphics nor text\n", name.c_str(), grab.width,
                        grab.height);
            ++unknown;
        }
    }
    std::printf("graphics frames: %d of %d grabs matched a host frame\n", graphics_matched,
                graphics);
    std::printf("copper bar: %d of %d grabs matched a host frame's profile\n", copper_matched,
                text);
    std::printf("page: %d of %d grabs had every cell the same\n", page_matched, text);
    const bool ok = unknown == 0 && graphics > 0 && text > 0 && graphics_matched == graphics &&
                    copper_matched == text && page_matched == text;
    return ok ? 0 : 1;
}
