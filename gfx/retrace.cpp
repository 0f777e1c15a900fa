/*
 * Polls the display's status twice, so a call made during a retrace waits for the next one.
 */
#include "gfx/retrace.h"

#include "platform/pc.h"
#include "platform/ports.h"

namespace gfx {

void wait_for_retrace() {
    using namespace pc::ports;
    pc::in8_until(input_status_1, status_retrace, 0x00);
    pc::in8_until(input_status_1, status_retrace, status_retrace);
}

}  // namespace gfx
