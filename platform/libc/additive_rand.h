// The pseudo-random sequence of the host's C library (glibc's default `rand`, never
// seeded), for machines whose own C library has another one or none: the DOS build and
// the web build link rand.cpp, so the starfield is the same on every machine.
//
// The generator is the additive-feedback one from its published description: a table of
// 34 words seeded by r[i] = 16807 * r[i-1] mod (2^31 - 1) from r[0] = 1 (the unseeded
// state is the state of seed 1), r[i] = r[i-31] for i = 31..33, then
// r[i] = r[i-31] + r[i-3] modulo 2^32; the first 310 results are discarded and each
// result after them is r[i] shifted right by one.
#pragma once

#include <cstdint>

namespace libc {

class additive_rand {
public:
    additive_rand() {
        std::int32_t r[34];
        r[0] = 1;
        for (int i = 1; i < 31; ++i) {
            // 16807 * r mod (2^31 - 1) without overflow (Schrage's method).
            const std::int32_t hi = r[i - 1] / 127773, lo = r[i - 1] % 127773;
            std::int32_t word = 16807 * lo - 2836 * hi;
            if (word < 0) word += 2147483647;
            r[i] = word;
        }
        for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
        for (int i = 0; i < 34; ++i) ring_[i] = std::uint32_t(r[i]);
        for (int i = 34; i < 344; ++i) next();
    }

    // The next result, 0 to 2^31 - 1.
    int next() {
        // ring_ holds the last 34 words; at is where the oldest of them is.
        const std::uint32_t word = ring_[(at_ + 3) % 34] + ring_[(at_ + 31) % 34];
        ring_[at_] = word;
        at_ = (at_ + 1) % 34;
        return int(word >> 1);
    }

private:
    std::uint32_t ring_[34] = {};
    int at_ = 0;
};

}  // namespace libc
