// The DOS build's sine: the bar table it gives must be the host's, entry for entry, on a
// machine with a 387 (FSIN) and on one without (the software path).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "intro/copper_bar.h"
#include "platform/libc/soft_double.h"
#include "platform/libc/soft_sin.h"
#include "platform/libc/x87_sin.h"
#include "tests/support/double_bits.h"

namespace {

using test_support::bits;
using test_support::value;

// copper_bar.cpp's table entry as the DOS build computes it: every operation through the
// soft-float routines that the compiler calls there, the sine through `sine`.
template <typename Sine>
std::uint16_t dos_bar_entry(int i, Sine sine) {
    namespace soft = libc::soft;
    const std::uint64_t angle = soft::mul(soft::from_int32(i), bits(0.04908738521234052));
    const std::uint64_t sum = soft::add(sine(angle), bits(1.0));
    return std::uint16_t(soft::to_int32(soft::mul(sum, bits(double(125.0f)))));
}

class bar_table : public ::testing::Test {
protected:
    static void SetUpTestSuite() { intro::fill_bar_table(); }
    static double angle(int i) { return i * 0.04908738521234052; }
};

TEST_F(bar_table, software_sine_gives_the_host_table_and_the_host_sines) {
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(dos_bar_entry(i, libc::soft::sin), intro::bar_table[i]) << "entry " << i;
        EXPECT_EQ(libc::soft::sin(bits(angle(i))), bits(std::sin(angle(i))))
            << "entry " << i << std::hexfloat << " sin(" << angle(i) << ")";
    }
}

TEST_F(bar_table, x87_sine_gives_the_host_table) {
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(dos_bar_entry(i, libc::x87_sin), intro::bar_table[i]) << "entry " << i;
}

// The four entries whose values hang on the last bit: 125, 250, 125 and 0 exactly.
TEST_F(bar_table, quarter_period_entries_round_exactly) {
    const int quarters[][2] = {{0, 125}, {32, 250}, {64, 125}, {96, 0}};
    for (const auto& [i, want] : quarters) {
        EXPECT_EQ(intro::bar_table[i], want) << "host entry " << i;
        EXPECT_EQ(dos_bar_entry(i, libc::soft::sin), want) << "software entry " << i;
        EXPECT_EQ(dos_bar_entry(i, libc::x87_sin), want) << "x87 entry " << i;
    }
}

TEST(soft_sin, stays_within_one_unit_in_the_last_place_of_the_host_over_its_range) {
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> range(-8.0, 8.0);
    for (int i = 0; i < 200'000; ++i) {
        const double x =
            i % 4 == 0 ? std::ldexp(range(random), -int(random() % 40)) : range(random);
        const double host = std::sin(x), ours = value(libc::soft::sin(bits(x)));
        ASSERT_LE(std::fabs(ours - host), std::fabs(std::nextafter(host, 2.0) - host))
            << std::hexfloat << "sin(" << x << ")";
    }
}

TEST(soft_sin, small_arguments_zeros_and_out_of_range) {
    EXPECT_EQ(libc::soft::sin(bits(0.0)), bits(0.0));
    EXPECT_EQ(libc::soft::sin(bits(-0.0)), bits(-0.0));
    EXPECT_EQ(libc::soft::sin(bits(1e-10)), bits(1e-10));
    EXPECT_EQ(libc::soft::sin(bits(-0x1p-27)), bits(-0x1p-27));
    EXPECT_EQ(libc::soft::sin(bits(0x1p-26)), bits(std::sin(0x1p-26)));
    EXPECT_EQ(libc::soft::sin(bits(7.999)), bits(std::sin(7.999)));
    EXPECT_TRUE(std::isnan(value(libc::soft::sin(bits(8.0)))));
    EXPECT_TRUE(std::isnan(value(libc::soft::sin(bits(-1e300)))));
    EXPECT_TRUE(std::isnan(value(libc::soft::sin(bits(INFINITY)))));
    EXPECT_TRUE(std::isnan(value(libc::soft::sin(bits(NAN)))));
}

}  // namespace
