// The wait for the start of the next vertical retrace, shared by the drawing and the
// palette libraries.
#pragma once

namespace gfx {

// Reads Input Status #1 (3DAh) until bit 3 is clear, then until it is set: a retrace
// already under way is let to end, and the call returns as the next one begins. There
// is no time-out; the display's retrace signal is relied on.
void wait_for_retrace();

}  // namespace gfx
