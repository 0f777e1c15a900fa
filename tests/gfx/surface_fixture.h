// A fixture for the drawing library: a fresh machine in mode 13h, and surfaces whose
// whole segment (the 64000 bytes and the 1536 past them) can be compared with a model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/gfx.h"
#include "platform/emulated/machine.h"
#include "platform/pc.h"

namespace gfx_test {

using segment_bytes = std::vector<std::uint8_t>;  // all 65536 bytes of a segment

// A surface owned by the tests, a full segment long, so the bytes past 64000 are ours
// to fill with guards.
extern const pc::far_ptr test_surface;
// A segment for packed images, with room for guards on both sides.
extern const pc::far_ptr image_area;

segment_bytes read_segment(std::uint16_t segment);
void write_segment(std::uint16_t segment, const segment_bytes& bytes);
// Every byte of the segment different from its neighbours, none 0.
segment_bytes pattern(std::uint8_t seed);

class surface_test : public ::testing::Test {
protected:
    void SetUp() override;
    static emu::machine& m() { return emu::the_machine(); }
};

}  // namespace gfx_test
