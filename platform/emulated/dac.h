// The VGA DAC: 256 colour entries of three 6-bit components, reached through the PEL
// mask (3C6h), read index (3C7h), write index (3C8h) and data (3C9h) ports.
//
// Models separate read and write indices, each with its own red/green/blue phase that
// an index write resets; a data access steps the phase and, after blue, the index (with
// wrap from 255 to 0). Written components keep their low 6 bits; an entry takes its new
// colour when its blue component is written. Leaves out: the single shared address
// register of real parts (mixing reads and writes without setting an index again is
// chip-dependent anyway) and DAC "snow". Sources: FreeVGA colour-register pages.
#pragma once

#include <array>
#include <cstdint>

namespace emu {

struct dac {
    std::array<std::uint8_t, 768> entries{};
    std::uint8_t pel_mask = 0xFF;
    std::uint8_t read_index = 0, write_index = 0;
    std::uint8_t read_phase = 0, write_phase = 0;
    // Components written so far for the entry at write_index, red in the low byte: one
    // word, so that completing an entry reads back what the last writes stored in one piece.
    std::uint32_t pending = 0;
    bool reading =
        false;  // what a read of 3C7h reports: 3 after a read index, 0 after a write index

    void set_read_index(std::uint8_t i) { read_index = i, read_phase = 0, reading = true; }
    void set_write_index(std::uint8_t i) {
        write_index = i, write_phase = 0, pending = 0, reading = false;
    }

    // Returns the entry that this write completed, or -1.
    int write_data(std::uint8_t v) { return write_component(v) ? complete_write() : -1; }
    // The same in two steps: the component, and whether it was the last of an entry...
    bool write_component(std::uint8_t v) {
        pending |= std::uint32_t(v & 0x3F) << (8 * write_phase);
        return ++write_phase == 3;
    }
    // ...which then takes the entry its new colour and returns its index.
    int complete_write() {
        const int entry = write_index;
        entries[3 * entry + 0] = std::uint8_t(pending);
        entries[3 * entry + 1] = std::uint8_t(pending >> 8);
        entries[3 * entry + 2] = std::uint8_t(pending >> 16);
        write_phase = 0;
        pending = 0;
        ++write_index;
        return entry;
    }

    std::uint8_t read_data() {
        const std::uint8_t v = entries[3 * read_index + read_phase];
        if (++read_phase == 3) read_phase = 0, ++read_index;
        return v;
    }
};

}  // namespace emu
