// A double's 64 bits and back, for tests that check floating point bit for bit.
#pragma once

#include <bit>
#include <cstdint>

namespace test_support {
inline std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }
inline double value(std::uint64_t b) { return std::bit_cast<double>(b); }
}  // namespace test_support
