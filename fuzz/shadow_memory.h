// The emulated PC's memory as a fuzz target expects it to be: a copy that the target's
// model of the library under test keeps up to date, compared byte for byte with the real
// memory. Any byte the library changed that the model did not (or the other way round)
// is a finding, wherever it lies in the 1 MiB and a bit.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/report.h"
#include "platform/pc.h"

namespace fuzz {

constexpr std::uint32_t memory_bytes = 0x110000;

inline std::uint8_t* real_memory() { return emu::memory_base; }
FUZZ_MODEL inline std::uint32_t linear(pc::far_ptr p) {
    return (std::uint32_t(p.segment) << 4) + p.offset;
}

class shadow_memory {
public:
    // Takes the memory as it is now as the state every input starts from.
    FUZZ_MODEL void capture_baseline() {
        baseline_.assign(real_memory(), real_memory() + memory_bytes);
        expected_ = baseline_;
    }
    // Puts [from, from + bytes) back to the baseline, in the real memory and the copy.
    FUZZ_MODEL void restore(std::uint32_t from, std::uint32_t bytes) {
        std::memcpy(real_memory() + from, baseline_.data() + from, bytes);
        std::memcpy(expected_.data() + from, baseline_.data() + from, bytes);
    }
    // Accepts whatever the real memory holds in [from, from + bytes).
    FUZZ_MODEL void adopt(std::uint32_t from, std::uint32_t bytes) {
        std::memcpy(expected_.data() + from, real_memory() + from, bytes);
    }
    // Writes both the real memory and the copy: for the target's own set-up.
    FUZZ_MODEL void poke(std::uint32_t from, const std::uint8_t* bytes, std::uint32_t count) {
        std::memcpy(real_memory() + from, bytes, count);
        std::memcpy(expected_.data() + from, bytes, count);
    }

    // The model's view, by far pointer: the offset has already wrapped in its segment.
    FUZZ_MODEL std::uint8_t& at(pc::far_ptr p) { return expected_[linear(p)]; }

    // Fails at the first byte of [from, from + bytes) that is not as expected.
    FUZZ_MODEL void check(std::uint32_t from, std::uint32_t bytes, const char* after) const {
        const std::uint8_t* real = real_memory();
        if (std::memcmp(real + from, expected_.data() + from, bytes) == 0) return;
        for (std::uint32_t a = from; a < from + bytes; ++a) {
            if (real[a] != expected_[a]) {
                fail("after %s: memory at %05Xh (%04X:%04X) is %02Xh, expected %02Xh", after, a,
                     a >> 4, a & 15, real[a], expected_[a]);
            }
        }
    }
    FUZZ_MODEL void check_all(const char* after) const { check(0, memory_bytes, after); }

private:
    std::vector<std::uint8_t> baseline_;
    std::vector<std::uint8_t> expected_;
};

}  // namespace fuzz
