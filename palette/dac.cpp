// Single DAC entries through the VGA's colour ports.
#include "palette/palette.h"
#include "platform/ports.h"

namespace palette {

using namespace pc::ports;

// The mask goes to FFh first so that all eight bits of a pixel select the entry, whatever
// was left in it. Index writes keep the low 8 bits: 256 is entry 0 again.
void set_dac_colour(std::int16_t index, const std::uint8_t* rgb) {
    pc::out8(pel_mask, 0xFF);
    pc::out8(dac_write_index, std::uint8_t(index));
    pc::out8(dac_data, rgb[0]);
    pc::out8(dac_data, rgb[1]);
    pc::out8(dac_data, rgb[2]);
}

void get_dac_colour(std::int16_t index, std::uint8_t* rgb) {
    pc::out8(pel_mask, 0xFF);
    pc::out8(dac_read_index, std::uint8_t(index));
    rgb[0] = pc::in8(dac_data);
    rgb[1] = pc::in8(dac_data);
    rgb[2] = pc::in8(dac_data);
}

}  // namespace palette
