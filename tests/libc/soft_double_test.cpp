// The DOS build's floating point: every operation must round exactly as the host's hardware.
#include "platform/libc/soft_double.h"

#include <emmintrin.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/support/double_bits.h"

namespace {

using libc::soft::add;
using libc::soft::from_int32;
using libc::soft::mul;
using libc::soft::to_int32;

using test_support::bits;
using test_support::value;
// The same double, or NaN for NaN.
::testing::AssertionResult same(std::uint64_t ours, double host) {
    // NaNs match whatever their sign and payload, so this test must come before the comparison of
    // bits.
    if (std::isnan(host) && std::isnan(value(ours))) return ::testing::AssertionSuccess();
    // Comparing bits rather than values tells -0.0 from 0.0, which == would call equal.
    if (ours == bits(host)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hexfloat << "got " << value(ours) << ", host " << host;
}

// The values are chosen for what their pairs do. Neighbours of 1e16 are 2 apart, so 1e16 + 1.0 is
// an exact tie. 0x1.fffffffffffffp-1022 times 0.5 is a tie among the subnormals that rounds up to
// the smallest normal number, and max + max overflows to infinity.
const double edge_values[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.5,
    3.0,
    125.0,
    0.04908738521234052,
    1.0000000000000002,
    0.9999999999999999,
    std::numeric_limits<double>::min(),
    -std::numeric_limits<double>::min(),
    std::numeric_limits<double>::denorm_min(),
    3 * std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    0x1.fffffffffffffp-1022,
    0x1p-1073,
    0x1.8p+1023,
    1e16,
    1e16 + 2,
    0x1p53 + 1,
    1.2246467991473532e-16,
    -1.2246467991473532e-16,
    2.5e-308,
};

TEST(soft_double, edge_values_add_and_multiply_as_the_host_does) {
    // Both loops run over the whole table, so each pair is tried in both orders and each value
    // with itself.
    for (double a : edge_values)
        for (double b : edge_values) {
            EXPECT_TRUE(same(add(bits(a), bits(b)), a + b)) << std::hexfloat << a << " + " << b;
            EXPECT_TRUE(same(mul(bits(a), bits(b)), a * b)) << std::hexfloat << a << " * " << b;
        }
}

// Random patterns, half of them with exponents close together so that sums cancel and
// carry, the rest over the whole range, subnormals and specials included.
TEST(soft_double, random_operands_add_and_multiply_as_the_host_does) {
    // The fixed seed makes a failing draw come back on the next run.
    std::mt19937_64 random(11);
    for (int i = 0; i < 2'000'000; ++i) {
        std::uint64_t a = random(), b = random();
        // Here b keeps its own sign and fraction but takes a's exponent with the low two bits
        // flipped by b & 3, so the exponents differ by at most 3: 400h with 3 gives 403h.
        if (i % 2 == 0)
            b = (b & 0x800FFFFFFFFFFFFFu) | ((a & 0x7FF0000000000000u) ^ ((b & 3) << 52));
        if (i % 7 == 0) b &= ~std::uint64_t(0x3FF);  // short fractions make ties
        ASSERT_TRUE(same(add(a, b), value(a) + value(b)))
            << std::hexfloat << value(a) << " + " << value(b);
        ASSERT_TRUE(same(mul(a, b), value(a) * value(b)))
            << std::hexfloat << value(a) << " * " << value(b);
    }
}

TEST(soft_double, converts_from_and_to_int32_as_the_host_does) {
    // Each int32 fits in the 53 significant bits of a double, so these conversions are exact. The
    // minimum is written as -0x7FFFFFFF - 1 because its magnitude has no positive int32.
    const std::int32_t ints[] = {
        0,          1,          -1,        127, 128, 320, -320, 0x7FFFFFFF, -0x7FFFFFFF - 1,
        0x00FFFFFF, 0x01000001, -123456789};
    for (std::int32_t n : ints) EXPECT_TRUE(same(from_int32(n), double(n))) << n;
    // Conversion cuts toward zero: -2.75 gives -2 and 249.99999999999997 gives 249. 2147483647.9
    // still fits after the cut, while 2147483648.0 does not.
    const double doubles[] = {0.0,
                              -0.0,
                              0.5,
                              -0.5,
                              0.9999999999999999,
                              1.0,
                              249.99999999999997,
                              250.0,
                              -2.75,
                              2147483647.9,
                              -2147483648.9,
                              2147483648.0,
                              -2147483649.0,
                              1e300,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::denorm_min()};
    // The SSE2 instruction is called directly because a C++ cast of NaN or an out-of-range value
    // is undefined; the instruction gives 80000000h for those.
    for (double d : doubles) EXPECT_EQ(to_int32(bits(d)), _mm_cvttsd_si32(_mm_set_sd(d))) << d;
    std::mt19937_64 random(12);
    for (int i = 0; i < 200'000; ++i) {
        const std::int32_t n = std::int32_t(random());
        ASSERT_TRUE(same(from_int32(n), double(n))) << n;
        // The exponent field runs from 3F0h to 41Fh, so magnitudes go from 2^-15 to just under
        // 2^33: results of 0, ordinary integers and values too large for int32 all occur.
        const double d = value((random() & 0x800FFFFFFFFFFFFFu) | ((0x3F0u + random() % 48) << 52));
        ASSERT_EQ(to_int32(bits(d)), _mm_cvttsd_si32(_mm_set_sd(d))) << std::hexfloat << d;
    }
}

}  // namespace
