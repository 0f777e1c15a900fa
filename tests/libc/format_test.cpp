// The DOS console's printf formatting: the same characters and count as the host's printf.
#include "platform/libc/format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Some cases are odd on purpose (a 0 flag with a precision): printf must still agree.
#pragma GCC diagnostic ignored "-Wformat"

namespace {

// Each case sends one format string and its arguments through both formatters and compares the
// text and the returned count. EXPECT_LIKE_PRINTF takes the expected text from std::snprintf and
// the other from ours(), which hands its arguments to libc::format with append() as the character
// sink and a std::string as the sink's context. The last test spells out its expected text
// instead, since the host would convert %f and %.2e, and the standard leaves a null %s undefined.
void append(char c, void* context) { static_cast<std::string*>(context)->push_back(c); }

std::string ours(int& count, const char* fmt, ...) {
    std::string out;
    __builtin_va_list args;
    __builtin_va_start(args, fmt);
    count = libc::format(append, &out, fmt, args);
    __builtin_va_end(args);
    return out;
}

// The arguments are expanded twice, so they must have no side effects. The expected text must stay
// under 256 characters, or snprintf cuts it.
#define EXPECT_LIKE_PRINTF(fmt, ...)                                               \
    do {                                                                           \
        char host[256];                                                            \
        const int host_count = std::snprintf(host, sizeof host, fmt, __VA_ARGS__); \
        int count = -1;                                                            \
        EXPECT_EQ(ours(count, fmt, __VA_ARGS__), host) << fmt;                     \
        EXPECT_EQ(count, host_count) << fmt;                                       \
    } while (0)

TEST(format, integers_with_flags_widths_and_precisions) {
    EXPECT_LIKE_PRINTF("%d|%i|%u", 0, -1, 4000000000u);
    EXPECT_LIKE_PRINTF("%5d|%-5d|%05d|%+d|% d|%+05d", 42, 42, -42, 7, 7, -7);
    // A precision of 0 prints no digits for 0, so %5.0d gives five blanks.
    EXPECT_LIKE_PRINTF("%.3d|%8.3d|%-8.3d|%08.3d|%.0d|%5.0d", 7, -7, 7, 7, 0, 0);
    // For 0, %#.0o still writes one 0, while %#x drops its prefix.
    EXPECT_LIKE_PRINTF("%x|%X|%#x|%#X|%#o|%o|%#.0o|%#x", 0xBEEFu, 0xBEEFu, 255u, 255u, 8u, 8u, 0u,
                       0u);
    EXPECT_LIKE_PRINTF("%d|%d", -2147483647 - 1, 2147483647);
    EXPECT_LIKE_PRINTF("%ld|%lu|%lx", -1234567L, 1234567UL, 0xABCDEFUL);
    EXPECT_LIKE_PRINTF("%lld|%llu|%llx|%#llo", -9223372036854775807LL - 1, 18446744073709551615ULL,
                       0x123456789ABCDEFULL, 01234567012345670123ULL);
    // Length modifiers narrow first: 70000 becomes 4464 as a short, 300 becomes 44 as a char.
    EXPECT_LIKE_PRINTF("%hd|%hu|%hhd|%hhu|%hx", 70000, 70000, 300, 300, -1);
    EXPECT_LIKE_PRINTF("%zu|%td|%jd", sizeof(int), std::ptrdiff_t(-3), std::intmax_t(-5));
    // A negative * width means left-justify: -4 with 5 gives "5" and three blanks.
    EXPECT_LIKE_PRINTF("%*d|%-*d|%.*d|%*d", 6, 1, 6, 2, 4, 3, -4, 5);
}

TEST(format, characters_strings_and_percent) {
    EXPECT_LIKE_PRINTF("%c%c|%3c|%-3c|", 'a', '\xFA', 'b', 'c');
    EXPECT_LIKE_PRINTF("%s|%8s|%-8s|%.2s|%8.3s|%.*s", "page", "page", "page", "page", "page", 1,
                       "xy");
    EXPECT_LIKE_PRINTF("100%%|%s%%", "ok");
    EXPECT_LIKE_PRINTF("%s", "\t\xFE\xDF\xDF\n");
    EXPECT_LIKE_PRINTF("%p|%10p", reinterpret_cast<void*>(0x1234), reinterpret_cast<void*>(0xBEEF));
}

TEST(format, what_it_does_not_convert_is_written_as_it_stands) {
    int count = 0;
    EXPECT_EQ(ours(count, "%f and %d", 1.5, 3), "%f and 3");
    // A lone % at the end is written too, which makes 12 characters.
    EXPECT_EQ(ours(count, "%.2e|%q|end%", 2.0), "%.2e|%q|end%");
    EXPECT_EQ(count, 12);
    EXPECT_EQ(ours(count, "%s", static_cast<const char*>(nullptr)), "(null)");
}

}  // namespace
