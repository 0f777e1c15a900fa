// The DOS and web builds' `rand` must give the host C library's unseeded sequence.
#include "platform/libc/additive_rand.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(additive_rand, gives_the_host_librarys_unseeded_sequence) {
    // Nothing else in this test program draws from rand, so it is still unseeded here.
    libc::additive_rand ours;
    for (int i = 0; i < 1'000'000; ++i) ASSERT_EQ(ours.next(), std::rand()) << "draw " << i;
}

TEST(additive_rand, two_generators_start_alike) {
    libc::additive_rand a, b;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.next(), b.next());
}
