// IEEE double arithmetic on bit patterns, for machines that may have no floating-point
// unit: the DOS build compiles the program with soft floats and its few operations (int to
// double, add, multiply, double to int) come here. Results are rounded to nearest, ties to
// even, exactly as the host's hardware rounds them, subnormals included; a NaN operand
// gives the default quiet NaN (which NaN is not promised).
#pragma once

#include <cstdint>

namespace libc::soft {

std::uint64_t add(std::uint64_t a, std::uint64_t b);
std::uint64_t mul(std::uint64_t a, std::uint64_t b);
std::uint64_t from_int32(std::int32_t value);
// Truncates toward zero. NaN and values outside int32's range give INT32_MIN, as the
// x86 conversion instructions do.
std::int32_t to_int32(std::uint64_t a);

// Rounds sign x sig x 2^(exp - 1084) to a double, where sig has its leading bit at bit 62
// (lower for a subnormal result with exp 0) and the ten bits under the double's last bit
// carry the rest, bit 0 set when anything below it was not zero. Overflow gives infinity.
std::uint64_t round_pack(bool negative, int exp, std::uint64_t sig);

inline constexpr std::uint64_t default_nan = 0xFFF8000000000000u;  // what x86 produces

}  // namespace libc::soft
