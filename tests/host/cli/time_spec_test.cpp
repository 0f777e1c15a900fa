// Times and frames as the command line writes them.
#include "host/cli/time_spec.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>

// What must not compile, as the host's code sees it (so in its namespace): a frame number
// read as a time, or turned into one without the frame period. (The machine's own frame
// counts: tests/platform/machine_test.cpp.)
namespace host::type_checks {
// True if the sum compiles. As concepts, such questions become plain true or false values, which a
// static_assert can demand to be false.
template <class A, class B>
concept addable = requires(A a, B b) {
    a + b;
};
// Takes the target as a reference, so it asks about assigning to an existing object and not about
// constructing a new one.
template <class To, class From>
concept assignable = requires(To& to, From from) {
    to = from;
};
// The type is a template parameter although just time_spec is asked about: outside a template, an
// invalid expression in a requires clause is a compile error and not false.
template <class When>
concept frame_reads_as_time = requires(When when, emu::picoseconds& t) {
    t = *when.frame();
};
// The counterpart that must hold. It shows that the same expression compiles for a time, so the
// frame version is not false merely because of its form.
template <class When>
concept time_reads_as_time = requires(When when, emu::picoseconds& t) {
    t = *when.time();
};
template <class T>
concept makes_a_frame = requires(T v) {
    time_spec::at_frame(v);
};
using frame_number = decltype(*time_spec{}.frame());
// Dereferencing a pointer gives an lvalue reference, hence the const and the & in the type. The
// concepts below are asked about exactly this type.
static_assert(std::same_as<frame_number, const std::int64_t&>);
static_assert(!frame_reads_as_time<time_spec> && time_reads_as_time<time_spec>);
static_assert(!assignable<emu::picoseconds, frame_number>);
// Both orders are tested, since an operator could exist for one and not for the other.
static_assert(!addable<emu::picoseconds, frame_number> && !addable<frame_number, emu::picoseconds>);
static_assert(!makes_a_frame<emu::picoseconds>);
}  // namespace host::type_checks

namespace {

using host::time_spec;
constexpr emu::picoseconds s = std::chrono::seconds(1), ms = std::chrono::milliseconds(1);
// The smallest step a time can have, used to probe the last digit that still counts.
constexpr emu::picoseconds ps{1};

// Covers both ends of the range, from zero to 86400 s, the latter also as 1440m. "20.1s" must give
// exactly 20,100,000,000,000 ps, and "0.0000000000001m" gives 60 s / 10^13 = 6 ps, so a minute may
// have more decimals than a second.
TEST(time_spec, reads_decimal_times_exactly_and_frames) {
    const struct {
        const char* text;
        time_spec want;
    } cases[] = {
        {"9s", time_spec::at_time(9 * s)},
        {"20.5s", time_spec::at_time(20 * s + 500 * ms)},
        {"1500ms", time_spec::at_time(1500 * ms)},
        {"0s", time_spec::at_time(0 * s)},
        {"0ms", time_spec::at_time(0 * s)},
        {"007s", time_spec::at_time(7 * s)},
        // Decimals a double cannot hold exactly still come out to the picosecond.
        {"0.1s", time_spec::at_time(100 * ms)},
        {"20.1s", time_spec::at_time(emu::picoseconds(20'100'000'000'000))},
        {"0.000000000001s", time_spec::at_time(ps)},
        {"1.000000001ms", time_spec::at_time(ms + ps)},
        {"86400s", time_spec::at_time(86400 * s)},
        {"86399.999999999999s", time_spec::at_time(86400 * s - ps)},
        {"2m", time_spec::at_time(120 * s)},
        {"1.5m", time_spec::at_time(90 * s)},
        {"0.0000000000001m",
         time_spec::at_time(6 * ps)},  // 60 s: a unit ten does not divide at the end
        {"1440m", time_spec::at_time(86400 * s)},
        {"f630", time_spec::at_frame(630)},
        {"f0", time_spec::at_frame(0)},
    };
    for (const auto& c : cases) {
        const auto r = host::parse_time_spec(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error;
        EXPECT_EQ(r.value, c.want) << c.text;
    }
}

// A moment is one or the other: a frame has no time to read, a time no frame.
TEST(time_spec, holds_a_time_or_a_frame_never_both) {
    // Both are built from 630, so what sets them apart is the kind of moment.
    const time_spec frame = time_spec::at_frame(630), time = time_spec::at_time(630 * ms);
    EXPECT_EQ(frame.time(), nullptr);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(frame.frame(), nullptr);
    EXPECT_EQ(*frame.frame(), 630);
    EXPECT_EQ(time.frame(), nullptr);
    ASSERT_NE(time.time(), nullptr);
    EXPECT_EQ(*time.time(), 630 * ms);
    EXPECT_FALSE(frame == time);
    EXPECT_EQ(time_spec{}, time_spec::at_time(0 * s));  // unset: time zero, as before
}

// Text that is too fine is refused and not rounded: 0.00000000000001m would be 0.6 ps. The limit
// of 24 hours is exceeded by a single picosecond in "86400.000000000001s". Numbers far too long
// for 64 bits must give the same message, without wrapping round to a small value.
TEST(time_spec, rejects_malformed_text_naming_the_problem_and_the_text) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "empty"},
        {"-1s", "negative"},
        {"f-1", "negative"},
        {"9", "no unit"},
        {"9.5", "no unit"},
        {"9 s", "unknown unit"},
        {"9min", "unknown unit \"min\""},
        {"9S", "unknown unit"},
        {"s", "expected a number"},
        {"ms", "expected a number"},
        {"+9s", "expected a number"},
        {".5s", "both sides"},
        {"5.s", "both sides"},
        {"1.2.3s", "more than one point"},
        {"0.0000000000001s", "finer than a picosecond"},
        {"0.0000000001ms", "finer than a picosecond"},
        {"0.00000000000001m", "finer than a picosecond"},
        {"1441m", "more than 24 hours"},
        {"9M", "unknown unit"},
        {"86400.000000000001s", "more than 24 hours"},
        {"86401s", "more than 24 hours"},
        {"86400001ms", "more than 24 hours"},
        {"99999999999999999999999s", "more than 24 hours"},
        {"f", "no frame number"},
        {"f1.5", "whole digits"},
        {"f12x", "whole digits"},
        {"f99999999999999999999", "more than 24 hours"},
    };
    for (const auto& c : cases) {
        const auto r = host::parse_time_spec(c.text);
        ASSERT_FALSE(r.ok()) << '"' << c.text << "\" was accepted";
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.text << ": " << r.error;
        // The error repeats the text in quotes, so even the empty one shows, as "".
        EXPECT_NE(r.error.find('"' + std::string(c.text) + '"'), std::string::npos) << r.error;
    }
}

TEST(time_spec, frame_limit_is_a_day_of_the_faster_mode) {
    // 70.0866 Hz in text mode is the faster of the two.
    EXPECT_NEAR(double(host::max_frame), 86400 * 28'322'000.0 / (900 * 449), 1.0);
    // The limit itself is still accepted and the number after it is not.
    EXPECT_TRUE(host::parse_time_spec("f" + std::to_string(host::max_frame)).ok());
    EXPECT_FALSE(host::parse_time_spec("f" + std::to_string(host::max_frame + 1)).ok());
}

// A duration uses the same units as a moment, but a count of frames is refused with a reason of
// its own instead of being converted.
TEST(time_spec, durations_are_times_without_frames) {
    EXPECT_EQ(host::parse_duration("2s").value, 2 * s);
    EXPECT_EQ(host::parse_duration("250ms").value, 250 * ms);
    const auto frames = host::parse_duration("f3");
    EXPECT_FALSE(frames.ok());
    EXPECT_NE(frames.error.find("bad duration \"f3\": frames are not a length"), std::string::npos)
        << frames.error;
    EXPECT_NE(host::parse_duration("3").error.find("no unit (m, s or ms)"), std::string::npos);
}

// These texts are already in the form that to_string chooses: seconds from one second up,
// milliseconds below that, no needless zeros, and 0s for zero. Other spellings do not come back
// unchanged, as the last check shows.
TEST(time_spec, writes_back_what_it_reads) {
    for (const char* text : {"9s", "20.5s", "0s", "100ms", "1.5ms", "0.000000001ms", "86400s",
                             "1.000000000001s", "f630", "f0"}) {
        const auto r = host::parse_time_spec(text);
        ASSERT_TRUE(r.ok()) << text;
        EXPECT_EQ(host::to_string(r.value), text);
    }
    EXPECT_EQ(host::to_string(time_spec::at_time(1500 * ms)), "1.5s");
}

}  // namespace
