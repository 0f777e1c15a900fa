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
    std::uint8_t pending[3]{};  // components written so far for the entry at write_index
    bool reading =
        false;  // what a read of 3C7h reports: 3 after a read index, 0 after a write index

    void set_read_index(std::uint8_t i) { read_index = i, read_phase = 0, reading = true; }
    void set_write_index(std::uint8_t i) { write_index = i, write_phase = 0, reading = false; }

    // Returns the entry that this write completed, or -1.
    int write_data(std::uint8_t v) { return write_component(v) ? complete_write() : -1; }
    // The same in two steps: the component, and whether it was the last of an entry...
    bool write_component(std::uint8_t v) {
        pending[write_phase] = v & 0x3F;
        return ++write_phase == 3;
    }
    // ...which then takes the entry its new colour and returns its index.
    int complete_write() {
        const int entry = write_index;
        entries[3 * entry + 0] = pending[0];
        entries[3 * entry + 1] = pending[1];
        entries[3 * entry + 2] = pending[2];
        write_phase = 0;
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
