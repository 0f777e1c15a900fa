// Fuzzes the DOS console: arbitrary bytes (control codes, long runs, scrolling) from an
// arbitrary cursor, on a 4000-byte page with guard bytes on both sides.
//
// Besides "nothing outside the page changes" it checks what holds whatever the bytes:
// the cursor ends on the page; a cursor off the page behaves as its nearest cell; the
// same bytes written in two pieces leave the same page and cursor as in one (the cursor
// is the console's whole state); and no attribute appears that the page did not hold,
// since characters keep their cell's attribute and a scroll copies one.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/byte_reader.h"
#include "fuzz/report.h"
#include "platform/emulated/console.h"

namespace {

constexpr std::size_t page_bytes = 2 * emu::console_rows * emu::console_cols;
constexpr std::size_t guard_bytes = 1024;

struct guarded_page {
    std::uint8_t bytes[guard_bytes + page_bytes + guard_bytes];
    std::uint8_t* page() { return bytes + guard_bytes; }
};

guarded_page whole, pieces;

FUZZ_MODEL std::uint8_t guard_byte(std::size_t k) { return std::uint8_t(0xA5 ^ (k * 29)); }

// Characters vary cell by cell; attributes come from a few values the seed picks.
FUZZ_MODEL void prepare(guarded_page& g, std::uint8_t seed) {
    for (std::size_t k = 0; k < sizeof g.bytes; ++k) g.bytes[k] = guard_byte(k);
    std::uint8_t* p = g.page();
    for (std::size_t cell = 0; cell < page_bytes / 2; ++cell) {
        p[2 * cell] = std::uint8_t(cell * 7 + seed);
        p[2 * cell + 1] = std::uint8_t(((cell / 13) % 4) * 0x11 + seed);
    }
}

FUZZ_MODEL void check_guards(guarded_page& g, const char* which) {
    for (std::size_t k = 0; k < sizeof g.bytes; ++k) {
        if (k == guard_bytes) k += page_bytes;
        if (g.bytes[k] != guard_byte(k))
            fuzz::fail("%s: byte %ld from the page's start changed", which,
                       long(k) - long(guard_bytes));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::trail().clear();
    fuzz::byte_reader in(data, size);
    const emu::cursor_pos start{in.u8(), in.u8()};
    const std::uint8_t seed = in.u8();
    const std::uint16_t split = in.u16();
    const std::string_view bytes = in.rest();
    const std::size_t cut = bytes.empty() ? 0 : split % (bytes.size() + 1);
    fuzz::note("cursor %u,%u, page seed %u, %zu bytes, split at %zu", start.row, start.col, seed,
               bytes.size(), cut);

    prepare(whole, seed);
    prepare(pieces, seed);
    bool attribute_seen[256] = {};
    for (std::size_t cell = 0; cell < page_bytes / 2; ++cell)
        attribute_seen[whole.page()[2 * cell + 1]] = true;

    emu::cursor_pos one = start;
    emu::console_put(whole.page(), one, bytes);
    emu::cursor_pos two{
        std::uint8_t(start.row < emu::console_rows ? start.row : emu::console_rows - 1),
        std::uint8_t(start.col < emu::console_cols ? start.col : emu::console_cols - 1)};
    emu::console_put(pieces.page(), two, bytes.substr(0, cut));
    emu::console_put(pieces.page(), two, bytes.substr(cut));

    check_guards(whole, "in one piece");
    check_guards(pieces, "in two pieces");
    if (one.row >= emu::console_rows || one.col >= emu::console_cols)
        fuzz::fail("the cursor ended at %u,%u, off the page", one.row, one.col);
    if (one.row != two.row || one.col != two.col)
        fuzz::fail(
            "in one piece the cursor ended at %u,%u, in two pieces (from the nearest cell) at "
            "%u,%u",
            one.row, one.col, two.row, two.col);
    if (std::memcmp(whole.page(), pieces.page(), page_bytes) != 0) {
        std::size_t k = 0;
        while (whole.page()[k] == pieces.page()[k]) ++k;
        fuzz::fail(
            "in one piece and in two pieces (from the nearest cell) the pages differ at byte %zu",
            k);
    }
    for (std::size_t cell = 0; cell < page_bytes / 2; ++cell) {
        const std::uint8_t a = whole.page()[2 * cell + 1];
        if (!attribute_seen[a])
            fuzz::fail("cell %zu has attribute %02Xh, which the page never held", cell, a);
    }
    return 0;
}
