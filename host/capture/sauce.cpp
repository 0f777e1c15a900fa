/*
 * Builds the record in memory from a block of NULs, overwriting each field at its fixed offset, so
 * a byte that no step touches stays zero. One helper lays down text, the other integers; neither
 * checks bounds, so every offset plus size must stay within sauce_size.
 */
#include "host/capture/sauce.h"

namespace host {

namespace {

// Offsets and sizes of the record's fields.
constexpr std::size_t title_at = 7, title_size = 35;
constexpr std::size_t author_at = 42, author_size = 20;
constexpr std::size_t group_at = 62, group_size = 20;
constexpr std::size_t date_at = 82, date_size = 8;
constexpr std::size_t file_size_at = 90;
constexpr std::size_t data_type_at = 94, file_type_at = 95;
constexpr std::size_t tinfo1_at = 96, tinfo2_at = 98;  // columns, lines
constexpr std::size_t tflags_at = 105, tinfos_at = 106, tinfos_size = 22;

constexpr char character_data = 1, ansi_file = 1;
// TFlags: bit 0 iCE colours; bits 1-2 letter spacing, 2 = 9 pixels; bits 3-4 aspect ratio,
// 1 = legacy (stretched).
constexpr unsigned char ice_flag = 0x01, nine_pixel_letters = 2 << 1, legacy_aspect = 1 << 3;

void put_text(std::string& record, std::size_t at, std::size_t size, std::string_view text,
              char pad) {
    // Longer text is cut without a terminator; shorter text is filled up with pad, so no old byte
    // of the field survives.
    for (std::size_t i = 0; i < size; ++i) record[at + i] = i < text.size() ? text[i] : pad;
}

void put_le(std::string& record, std::size_t at, std::uint32_t v, std::size_t bytes) {
    // Low byte first: 300 (0x012C) in two bytes is stored as 2C 01.
    for (std::size_t i = 0; i < bytes; ++i) record[at + i] = char(v >> (8 * i) & 0xFF);
}

}  // namespace

std::string sauce_record(const sauce_ansi& s) {
    std::string record(sauce_size, '\0');
    put_text(record, 0, 7, "SAUCE00", ' ');
    put_text(record, title_at, title_size, s.title, ' ');
    put_text(record, author_at, author_size, s.author, ' ');
    put_text(record, group_at, group_size, s.group, ' ');
    put_text(record, date_at, date_size, s.date, ' ');
    put_le(record, file_size_at, s.file_size, 4);
    record[data_type_at] = character_data;
    record[file_type_at] = ansi_file;
    put_le(record, tinfo1_at, s.columns, 2);
    put_le(record, tinfo2_at, s.lines, 2);
    // 4 | 8 gives 0x0C, or 0x0D with iCE colours.
    record[tflags_at] = char((s.ice_colours ? ice_flag : 0) | nine_pixel_letters | legacy_aspect);
    // The name's 7 bytes leave 15 NULs.
    put_text(record, tinfos_at, tinfos_size, sauce_font, '\0');
    return record;
}

}  // namespace host
