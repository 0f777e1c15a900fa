// The scene's built-in data: its palette and its four images, packed one after another
// in a single far block, `asset_block`, that the program carries from load.
//
// Images are packed: width x height colour indices row by row, no header, no padding;
// index 0 is the transparent background of all four. The palette is 256 red, green,
// blue triples of 6-bit components. The bytes come from assets/*.png, packed at build
// time by tools/asset_pack.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace intro {

extern const pc::far_ptr asset_block;

// Where each piece lies, in bytes from the start of the block, and its size.
constexpr std::uint16_t asset_palette_offset = 0;
constexpr std::uint16_t asset_palette_bytes = 768;

constexpr std::uint16_t ball_image_offset = 768;
constexpr std::int16_t ball_width = 21;
constexpr std::int16_t ball_height = 15;

// Seven zero bytes follow the ball; nothing reads them.
constexpr std::uint16_t ball_padding_offset = 1083;
constexpr std::uint16_t ball_padding_bytes = 7;

constexpr std::uint16_t ball_reflection_image_offset = 1090;
constexpr std::int16_t ball_reflection_width = 24;
constexpr std::int16_t ball_reflection_height = 18;

constexpr std::uint16_t logo_image_offset = 1522;
constexpr std::int16_t logo_width = 171;
constexpr std::int16_t logo_height = 38;

constexpr std::uint16_t logo_reflection_image_offset = 8020;
constexpr std::int16_t logo_reflection_width = 199;
constexpr std::int16_t logo_reflection_height = 36;

constexpr std::uint16_t asset_block_bytes = 15184;

static_assert(ball_image_offset == asset_palette_offset + asset_palette_bytes);
static_assert(ball_padding_offset == ball_image_offset + ball_width * ball_height);
static_assert(ball_reflection_image_offset == ball_padding_offset + ball_padding_bytes);
static_assert(logo_image_offset ==
              ball_reflection_image_offset + ball_reflection_width * ball_reflection_height);
static_assert(logo_reflection_image_offset == logo_image_offset + logo_width * logo_height);
static_assert(asset_block_bytes ==
              logo_reflection_image_offset + logo_reflection_width * logo_reflection_height);

inline pc::far_ptr asset_palette() { return pc::far_add(asset_block, asset_palette_offset); }
inline pc::far_ptr ball_image() { return pc::far_add(asset_block, ball_image_offset); }
inline pc::far_ptr ball_reflection_image() {
    return pc::far_add(asset_block, ball_reflection_image_offset);
}
inline pc::far_ptr logo_image() { return pc::far_add(asset_block, logo_image_offset); }
inline pc::far_ptr logo_reflection_image() {
    return pc::far_add(asset_block, logo_reflection_image_offset);
}

}  // namespace intro
