#include "gfx/retrace.h"

#include "platform/pc.h"

namespace gfx {

namespace {
constexpr std::uint16_t input_status_1 = 0x3DA;
constexpr std::uint8_t vertical_retrace = 0x08;
}  // namespace

void wait_for_retrace() {
    pc::in8_until(input_status_1, vertical_retrace, 0x00);
    pc::in8_until(input_status_1, vertical_retrace, vertical_retrace);
}

}  // namespace gfx
