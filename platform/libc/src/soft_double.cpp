// Each operation unpacks to a sign, an exponent and a significand with ten extra bits,
// works exactly or with a sticky bit for what it drops, and rounds once at the end.
#include "platform/libc/soft_double.h"

namespace libc::soft {

namespace {

constexpr std::uint64_t sign_bit = 0x8000000000000000u;
constexpr std::uint64_t fraction_mask = 0x000FFFFFFFFFFFFFu;
constexpr std::uint64_t hidden_bit = 0x0010000000000000u;
constexpr std::uint64_t infinity = 0x7FF0000000000000u;

bool negative(std::uint64_t a) { return (a & sign_bit) != 0; }
int exponent(std::uint64_t a) { return int((a >> 52) & 0x7FF); }
std::uint64_t fraction(std::uint64_t a) { return a & fraction_mask; }
bool is_nan(std::uint64_t a) { return exponent(a) == 0x7FF && fraction(a) != 0; }

// Shifts right, keeping whether anything nonzero fell off in bit 0.
std::uint64_t shift_right_jam(std::uint64_t a, int distance) {
    if (distance <= 0) return a;
    if (distance >= 63) return a != 0;
    return (a >> distance) | ((a << (64 - distance)) != 0);
}

int leading_zeros(std::uint64_t a) {
    int n = 0;
    for (std::uint64_t probe = sign_bit; probe != 0 && (a & probe) == 0; probe >>= 1) ++n;
    return n;
}

// A finite operand as (exponent, significand with its leading bit at bit 52); a subnormal
// is normalised, so its exponent may go below 1.
void unpack(std::uint64_t a, int& exp, std::uint64_t& sig) {
    exp = exponent(a);
    sig = fraction(a);
    if (exp != 0) {
        sig |= hidden_bit;
        return;
    }
    const int shift = leading_zeros(sig) - 11;
    sig <<= shift;
    exp = 1 - shift;
}

// The high and low halves of a 64 x 64-bit product, from 32-bit pieces.
void multiply_64(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
    const std::uint64_t a0 = std::uint32_t(a), a1 = a >> 32, b0 = std::uint32_t(b), b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + std::uint32_t(p01) + std::uint32_t(p10);
    low = (middle << 32) | std::uint32_t(p00);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

}  // namespace

std::uint64_t round_pack(bool negative_result, int exp, std::uint64_t sig) {
    const std::uint64_t sign = negative_result ? sign_bit : 0;
    if (exp < 0) {
        sig = shift_right_jam(sig, -exp);
        exp = 0;
    } else if (exp >= 0x7FD) {
        if (exp > 0x7FD || sig + 0x200 >= sign_bit) return sign | infinity;
    }
    const unsigned round_bits = unsigned(sig & 0x3FF);
    sig = (sig + 0x200) >> 10;
    if (round_bits == 0x200) sig &= ~std::uint64_t(1);  // a tie goes to even
    if (sig == 0) exp = 0;
    return sign + (std::uint64_t(exp) << 52) + sig;  // the leading bit carries into exp
}

std::uint64_t mul(std::uint64_t a, std::uint64_t b) {
    const bool sign = negative(a) != negative(b);
    if (is_nan(a) || is_nan(b)) return default_nan;
    const bool a_zero = (a & ~sign_bit) == 0, b_zero = (b & ~sign_bit) == 0;
    if (exponent(a) == 0x7FF || exponent(b) == 0x7FF) {
        if (a_zero || b_zero) return default_nan;  // infinity times zero
        return (sign ? sign_bit : 0) | infinity;
    }
    if (a_zero || b_zero) return sign ? sign_bit : 0;
    int exp_a, exp_b;
    std::uint64_t sig_a, sig_b;
    unpack(a, exp_a, sig_a);
    unpack(b, exp_b, sig_b);
    int exp = exp_a + exp_b - 0x3FF;
    std::uint64_t high, low;
    multiply_64(sig_a << 10, sig_b << 11, high, low);
    std::uint64_t sig = high | (low != 0);
    if (sig < (std::uint64_t(1) << 62)) {
        --exp;
        sig <<= 1;
    }
    return round_pack(sign, exp, sig);
}

std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    if (is_nan(a) || is_nan(b)) return default_nan;
    if (exponent(a) == 0x7FF || exponent(b) == 0x7FF) {
        if (exponent(a) == 0x7FF && exponent(b) == 0x7FF && negative(a) != negative(b))
            return default_nan;  // infinity minus infinity
        return exponent(a) == 0x7FF ? a : b;
    }
    if ((a & ~sign_bit) == 0) return (b & ~sign_bit) == 0 ? (a & b) : b;  // -0 + -0 = -0
    if ((b & ~sign_bit) == 0) return a;

    int exp_a, exp_b;
    std::uint64_t sig_a, sig_b;
    unpack(a, exp_a, sig_a);
    unpack(b, exp_b, sig_b);
    bool sign_a = negative(a);
    const bool sign_b = negative(b);
    // The larger magnitude first.
    if (exp_a < exp_b || (exp_a == exp_b && sig_a < sig_b)) {
        const int e = exp_a;
        exp_a = exp_b;
        exp_b = e;
        const std::uint64_t s = sig_a;
        sig_a = sig_b;
        sig_b = s;
        sign_a = sign_b;
        // sign_b is no longer needed: whether the signs differ did not change
    }
    sig_a <<= 10;  // leading bit at 62
    sig_b = shift_right_jam(sig_b << 10, exp_a - exp_b);
    std::uint64_t sig;
    int exp = exp_a - 1;
    if (negative(a) == negative(b)) {
        sig = sig_a + sig_b;
        if (sig >= sign_bit) {
            sig = shift_right_jam(sig, 1);
            ++exp;
        }
    } else {
        sig = sig_a - sig_b;
        if (sig == 0) return 0;  // exact cancellation is +0 when rounding to nearest
        const int shift = leading_zeros(sig) - 1;
        sig <<= shift;
        exp -= shift;
    }
    return round_pack(sign_a, exp, sig);
}

std::uint64_t from_int32(std::int32_t value) {
    if (value == 0) return 0;
    const bool sign = value < 0;
    std::uint64_t magnitude = sign ? std::uint64_t(-std::int64_t(value)) : std::uint64_t(value);
    const int shift = leading_zeros(magnitude) - 11;  // leading bit to bit 52
    magnitude <<= shift;
    return (sign ? sign_bit : 0) | (std::uint64_t(0x3FF + 52 - shift) << 52) |
           (magnitude & fraction_mask);
}

std::int32_t to_int32(std::uint64_t a) {
    constexpr std::int32_t indefinite = -2147483647 - 1;
    if (is_nan(a)) return indefinite;
    const int exp = exponent(a) - 0x3FF;
    if (exp < 0) return 0;
    if (exp > 31) return indefinite;
    const std::uint64_t magnitude = (fraction(a) | hidden_bit) >> (52 - exp);
    if (negative(a))
        return magnitude <= 0x80000000u ? std::int32_t(-std::int64_t(magnitude)) : indefinite;
    return magnitude <= 0x7FFFFFFFu ? std::int32_t(magnitude) : indefinite;
}

}  // namespace libc::soft
