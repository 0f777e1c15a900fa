// Fuzzes the drawing library: sequences of every operation with arbitrary coordinates,
// sizes and colours, each checked against a plain model of what it should do.
//
// The model is the one the library's header states, pixel by pixel: a rectangle covers
// the surface pixels (px, py) with x <= px < x + width and y <= py < y + height, and an
// image puts its byte (py - y) * width + (px - x) there. Both surfaces are compared after
// every call; after the last one every byte of emulated memory is, so a write anywhere
// else (the 1536 bytes past each surface, the rest of the image's segment, text memory,
// other statics) is a finding too. The image lies in a segment of its own, surrounded by
// guard bytes that differ from it, so reading past the image shows up on the surface.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz/byte_reader.h"
#include "fuzz/report.h"
#include "fuzz/shadow_memory.h"
#include "gfx/gfx.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/timing.h"
#include "platform/pc.h"
#include "platform/ports.h"

using fuzz::fail;
using fuzz::note;

namespace {

PC_FAR_STATIC(image_segment, 0x10000);

constexpr int width = 320, height = 200;
constexpr std::uint32_t segment_bytes = 0x10000;
// Any image of up to this many bytes fits at some offset of its segment. It is more than
// 32767, so an image row of any int16 width fits.
constexpr std::int32_t image_capacity = 0xF000;
constexpr int max_calls = 48;
constexpr std::uint32_t video_start = 0xA0000, video_bytes = 0x20000;  // A000h-BFFFh
using pc::ports::input_status_1;
constexpr std::uint8_t vertical_retrace = pc::ports::status_retrace;
// Synced shows cost up to a frame of virtual time each; the machine starts again long
// before its clock could come near its limits.
constexpr emu::picoseconds clock_restart = 3600 * emu::timing::second;

fuzz::shadow_memory shadow;
std::uint16_t target;  // the model's idea of gfx::draw_target

FUZZ_MODEL std::uint8_t image_byte(std::uint32_t k, std::uint8_t seed) {
    const std::uint32_t h = (k + seed) * 2654435761u;
    const std::uint8_t v = std::uint8_t(h >> 24);
    return (h >> 8) % 8 == 0 ? 0 : v;  // some zeros, for the transparent blit
}
FUZZ_MODEL std::uint8_t guard_byte(std::uint32_t k) {
    return std::uint8_t(0x5A ^ (k * 167) ^ (k >> 8));
}

std::uint32_t surface_at(std::uint16_t segment) { return std::uint32_t(segment) << 4; }

struct range {
    int lo, hi;  // empty when hi <= lo
};
// The part of [start, start + length) that lies in [0, limit).
FUZZ_MODEL range on_surface(int start, int length, int limit) {
    return {std::max(start, 0), int(std::min<long>(long(start) + length, limit))};
}

FUZZ_MODEL std::uint8_t& model_pixel(std::uint16_t segment, int x, int y) {
    return shadow.at({segment, std::uint16_t(width * y + x)});
}

FUZZ_MODEL void model_fill(int x, int y, int w, int h, std::uint8_t colour) {
    const range xs = on_surface(x, w, width), ys = on_surface(y, h, height);
    if (xs.hi <= xs.lo) return;
    for (int py = ys.lo; py < ys.hi; ++py)
        std::memset(&model_pixel(target, xs.lo, py), colour, xs.hi - xs.lo);
}

FUZZ_MODEL void model_fill_bytes(std::uint32_t bytes, std::uint8_t colour) {
    std::memset(&shadow.at({target, 0}), colour, bytes);
}

FUZZ_MODEL void model_show(int x, int y, int w, int h) {
    const range xs = on_surface(x, w, width), ys = on_surface(y, h, height);
    if (xs.hi <= xs.lo || target == gfx::screen.segment) return;
    for (int py = ys.lo; py < ys.hi; ++py)
        std::memcpy(&model_pixel(gfx::screen.segment, xs.lo, py), &model_pixel(target, xs.lo, py),
                    xs.hi - xs.lo);
}

FUZZ_MODEL void model_blit(int x, int y, int w, int h, pc::far_ptr image, bool transparent) {
    const range xs = on_surface(x, w, width), ys = on_surface(y, h, height);
    for (int py = ys.lo; py < ys.hi; ++py) {
        for (int px = xs.lo; px < xs.hi; ++px) {
            const std::int32_t k = std::int32_t(py - y) * w + (px - x);
            const std::uint8_t v = shadow.at(pc::far_add(image, std::uint16_t(k)));
            if (!transparent || v != 0) model_pixel(target, px, py) = v;
        }
    }
}

FUZZ_MODEL int clip_rows(int rows) { return std::clamp(rows, 0, height); }

// Lays out an image of w x h bytes (the height cut so that it fits) at an offset the
// input chooses, with guard bytes in the rest of its segment. Returns where it starts.
FUZZ_MODEL pc::far_ptr place_image(int w, int& h, std::uint16_t where, std::uint8_t seed) {
    std::int32_t size = 0;
    if (w > 0 && h > 0) {
        if (std::int32_t(w) * h > image_capacity) h = image_capacity / w;
        size = std::int32_t(w) * h;
    }
    const std::uint16_t offset = std::uint16_t(where % (segment_bytes - std::uint32_t(size) + 1));
    static std::uint8_t bytes[segment_bytes];
    for (std::uint32_t k = 0; k < segment_bytes; ++k) {
        const std::uint32_t i = k - offset;
        bytes[k] = k >= offset && i < std::uint32_t(size) ? image_byte(i, seed) : guard_byte(k);
    }
    shadow.poke(surface_at(image_segment.segment), bytes, segment_bytes);
    return {image_segment.segment, offset};
}

void expect_retrace(const char* call) {
    if ((pc::in8(input_status_1) & vertical_retrace) == 0)
        fail("%s returned outside the vertical retrace", call);
}

FUZZ_MODEL void check_surfaces(const char* call) {
    shadow.check(surface_at(gfx::screen.segment), segment_bytes, call);
    shadow.check(surface_at(gfx::offscreen_buffer.segment), segment_bytes, call);
}

void start_machine() {
    emu::the_machine().reset();
    pc::bios_set_video_mode(pc::mode_graphics_320x200);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    start_machine();
    // Memory starts out varied, so that a stray write of any colour shows.
    for (std::uint32_t a = 0; a < fuzz::memory_bytes; ++a)
        fuzz::real_memory()[a] = guard_byte(a * 7 + 3);
    shadow.capture_baseline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::trail().clear();
    if (emu::the_machine().now() > clock_restart) start_machine();
    shadow.restore(video_start, video_bytes);
    shadow.restore(surface_at(gfx::offscreen_buffer.segment), segment_bytes);
    shadow.restore(surface_at(image_segment.segment), segment_bytes);

    fuzz::byte_reader in(data, size);
    target = (in.u8() & 1) ? gfx::offscreen_buffer.segment : gfx::screen.segment;
    gfx::draw_target = target;
    note("target %04Xh", target);

    for (int call = 0; call < max_calls && !in.empty(); ++call) {
        const std::uint8_t op = in.u8() % 17;
        switch (op) {
            case 0: {
                note("set_graphics_mode()");
                gfx::set_graphics_mode();
                if (emu::the_machine().video_mode() != pc::mode_graphics_320x200)
                    fail("set_graphics_mode: mode is not 13h");
                target = gfx::screen.segment;
                shadow.adopt(video_start, video_bytes);  // the BIOS clears video memory
                break;
            }
            case 1: {
                note("set_text_mode()");
                gfx::set_text_mode();
                if (emu::the_machine().video_mode() != pc::mode_text_80x25)
                    fail("set_text_mode: mode is not 03h");
                shadow.adopt(video_start, video_bytes);
                break;
            }
            case 2: {
                const std::uint8_t which = in.u8();
                const std::uint16_t offset = in.u16();  // ignored by the library
                target = (which & 1) ? gfx::offscreen_buffer.segment : gfx::screen.segment;
                note("set_draw_target(%04X:%04X)", target, offset);
                gfx::set_draw_target({target, offset});
                break;
            }
            case 3: {
                const std::uint8_t c = in.u8();
                note("clear_target(%u)", c);
                gfx::clear_target(c);
                model_fill_bytes(gfx::surface_bytes, c);
                break;
            }
            case 4: {
                const std::int16_t rows = in.i16();
                const std::uint8_t c = in.u8();
                note("clear_rows(%d, %u)", rows, c);
                gfx::clear_rows(rows, c);
                model_fill_bytes(std::uint32_t(width * clip_rows(rows)), c);
                break;
            }
            case 5: {
                const std::int16_t x = in.i16(), y = in.i16(), w = in.i16(), h = in.i16();
                const std::uint8_t c = in.u8();
                note("fill_rect(%d, %d, %d, %d, %u)", x, y, w, h, c);
                gfx::fill_rect(x, y, w, h, c);
                model_fill(x, y, w, h, c);
                break;
            }
            case 6: {
                const std::int16_t y = in.i16(), x = in.i16(), length = in.i16();
                const std::uint8_t c = in.u8();
                note("fill_row_span(%d, %d, %d, %u)", y, x, length, c);
                gfx::fill_row_span(y, x, length, c);
                model_fill(x, y, length, 1, c);
                break;
            }
            case 7:
            case 8: {
                const bool synced = op == 8;
                note("show_target%s()", synced ? "_synced" : "");
                synced ? gfx::show_target_synced() : gfx::show_target();
                if (synced) expect_retrace("show_target_synced");
                model_show(0, 0, width, height);
                break;
            }
            case 9:
            case 10: {
                const bool synced = op == 10;
                const std::int16_t rows = in.i16();
                note("show_rows%s(%d)", synced ? "_synced" : "", rows);
                synced ? gfx::show_rows_synced(rows) : gfx::show_rows(rows);
                if (synced) expect_retrace("show_rows_synced");
                model_show(0, 0, width, clip_rows(rows));
                break;
            }
            case 11:
            case 12: {
                const bool synced = op == 12;
                const std::int16_t x = in.i16(), y = in.i16(), w = in.i16(), h = in.i16();
                note("show_rect%s(%d, %d, %d, %d)", synced ? "_synced" : "", x, y, w, h);
                synced ? gfx::show_rect_synced(x, y, w, h) : gfx::show_rect(x, y, w, h);
                if (synced) expect_retrace("show_rect_synced");
                model_show(x, y, w, h);
                break;
            }
            case 13: {
                const std::int16_t x = in.i16(), y = in.i16();
                const std::uint8_t c = in.u8();
                note("put_pixel(%d, %d, %u)", x, y, c);
                gfx::put_pixel(x, y, c);
                model_fill(x, y, 1, 1, c);
                break;
            }
            case 14: {
                const std::int16_t x = in.i16(), y = in.i16();
                note("get_pixel(%d, %d)", x, y);
                const std::uint8_t got = gfx::get_pixel(x, y);
                const bool on = x >= 0 && x < width && y >= 0 && y < height;
                const std::uint8_t want = on ? model_pixel(target, x, y) : 0;
                if (got != want) fail("get_pixel(%d, %d) is %u, expected %u", x, y, got, want);
                break;
            }
            case 15:
            case 16: {
                const bool transparent = op == 16;
                const std::int16_t x = in.i16(), y = in.i16(), w = in.i16();
                int h = in.i16();
                const std::uint16_t where = in.u16();
                const std::uint8_t seed = in.u8();
                const pc::far_ptr image = place_image(w, h, where, seed);
                note("%s(%d, %d, %d, %d, %04X:%04X) image seed %u",
                     transparent ? "blit_transparent" : "blit", x, y, w, h, image.segment,
                     image.offset, seed);
                transparent ? gfx::blit_transparent(x, y, w, std::int16_t(h), image)
                            : gfx::blit(x, y, w, std::int16_t(h), image);
                model_blit(x, y, w, h, image, transparent);
                break;
            }
            default:
                break;
        }
        if (gfx::draw_target != target)
            fail("draw_target is %04Xh, expected %04Xh", gfx::draw_target, target);
        check_surfaces("the last call");
    }
    shadow.check_all("the last call (whole memory)");
    return 0;
}
