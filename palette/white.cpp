// The flash to white: every entry but the last brightened in steps of 3, through the
// ports, 30 times, paced only by a 15 ms pause after each pass.
//
// It works on what the DAC holds now, not on palette_work, so it starts from whatever
// the screen shows. From any 6-bit start a component is 63 after at most 21 passes
// (0, 3, ..., 57, 60, 63); the later passes write the same values again.
#include "palette/palette.h"

namespace palette {

namespace {
constexpr int passes = 30;
constexpr std::int16_t entries_brightened = 255;  // entry 255 is neither read nor written
constexpr std::uint16_t pause_ms = 15;
}  // namespace

void fade_to_white() {
    for (int pass = 0; pass < passes; ++pass) {
        for (std::int16_t index = 0; index < entries_brightened; ++index) {
            std::uint8_t rgb[3];
            get_dac_colour(index, rgb);
            for (std::uint8_t& c : rgb) c = c >= 58 ? 63 : std::uint8_t(c + 3);
            set_dac_colour(index, rgb);
        }
        pc::delay_ms(pause_ms);
    }
}

}  // namespace palette
