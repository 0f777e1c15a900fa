#include "platform/libc/soft_sin.h"

#include "platform/libc/soft_double.h"

namespace libc::soft {

namespace {

// An unsigned 128-bit fixed-point number as four 32-bit limbs, least significant first,
// so that every product is one a 386 multiplies in one instruction.
struct u128 {
    std::uint32_t limb[4];
};

constexpr bool less(const u128& a, const u128& b) {
    for (int i = 3; i >= 0; --i)
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
    return false;
}

constexpr u128 sub(const u128& a, const u128& b) {
    u128 r{};
    std::uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t d = std::uint64_t(a.limb[i]) - b.limb[i] - borrow;
        r.limb[i] = std::uint32_t(d);
        borrow = (d >> 32) & 1;
    }
    return r;
}

// The high 128 bits of the 256-bit product.
constexpr u128 mul_high(const u128& a, const u128& b) {
    std::uint32_t product[8] = {};
    for (int i = 0; i < 4; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < 4; ++j) {
            const std::uint64_t t = std::uint64_t(a.limb[i]) * b.limb[j] + product[i + j] + carry;
            product[i + j] = std::uint32_t(t);
            carry = t >> 32;
        }
        product[i + 4] = std::uint32_t(carry);
    }
    return u128{{product[4], product[5], product[6], product[7]}};
}

constexpr u128 div_small(const u128& a, std::uint32_t d) {
    u128 r{};
    std::uint64_t rest = 0;
    for (int i = 3; i >= 0; --i) {
        const std::uint64_t part = (rest << 32) | a.limb[i];
        r.limb[i] = std::uint32_t(part / d);
        rest = part % d;
    }
    return r;
}

constexpr u128 shift_left(const u128& a, int bits) {  // 0 <= bits < 128
    const int whole = bits / 32, part = bits % 32;
    u128 r{};
    for (int i = 3; i >= whole; --i) {
        std::uint32_t v = a.limb[i - whole] << part;
        if (part != 0 && i - whole >= 1) v |= a.limb[i - whole - 1] >> (32 - part);
        r.limb[i] = v;
    }
    return r;
}

// 1 / n! for the series, in Q1.127 (2^127 is one): sine's odd terms and cosine's even ones.
constexpr int terms = 12;
struct series {
    u128 sine[terms], cosine[terms];
};
constexpr series make_series() {
    series s{};
    u128 c{{0, 0, 0, 0x80000000u}};  // 1/0!
    for (int n = 0; n < 2 * terms; ++n) {
        if (n % 2 == 0)
            s.cosine[n / 2] = c;
        else
            s.sine[n / 2] = c;
        c = div_small(c, std::uint32_t(n + 1));
    }
    return s;
}
constexpr series coefficients = make_series();

// pi / 4 in Q3.124, rounded to nearest.
constexpr u128 quarter_pi{{0xB80DC1CDu, 0x4C4C6628u, 0x22168C23u, 0x0C90FDAAu}};

// Horner's rule over t^2 with alternating signs; t in Q0.128, the result in Q1.127.
u128 sum_series(const u128 (&c)[terms], const u128& t2) {
    u128 p = c[terms - 1];
    for (int k = terms - 2; k >= 0; --k) p = sub(c[k], mul_high(t2, p));
    return p;
}

// A Q1.127 value in (0, 1] rounded to the nearest double.
std::uint64_t to_double(bool negative, const u128& v) {
    int top = 127;
    while (top >= 0 && (v.limb[top / 32] & (1u << (top % 32))) == 0) --top;
    if (top < 0) return negative ? 0x8000000000000000u : 0;
    // The 63 bits from the leading one down, then whether anything below them is set.
    const u128 aligned = shift_left(v, 127 - top);  // leading one at bit 127
    std::uint64_t sig = ((std::uint64_t(aligned.limb[3]) << 32) | aligned.limb[2]) >> 1;
    sig |= ((aligned.limb[2] & 1) | aligned.limb[1] | aligned.limb[0]) != 0 ? 1 : 0;
    // value = 2^(top - 127) in its leading bit; round_pack's sig has it at bit 62.
    return round_pack(negative, top - 127 + 0x3FF - 1, sig);
}

}  // namespace

std::uint64_t sin(std::uint64_t x) {
    const bool negative = (x >> 63) != 0;
    const int exp = int((x >> 52) & 0x7FF) - 0x3FF;
    if (exp >= 3) return default_nan;  // |x| >= 8, infinity and NaN
    if (exp < -26) return x;           // sin x rounds to x itself: x^3/6 is under half its last bit
    // |x| in Q3.124, exactly: its lowest bit is 2^(exp - 52) >= 2^-78.
    const std::uint64_t sig = (x & 0x000FFFFFFFFFFFFFu) | 0x0010000000000000u;
    const u128 sig128{{std::uint32_t(sig), std::uint32_t(sig >> 32), 0, 0}};
    u128 r = shift_left(sig128, exp + 72);
    unsigned octant = 0;
    while (!less(r, quarter_pi)) {
        r = sub(r, quarter_pi);
        ++octant;
    }
    octant %= 8;  // a whole period further on is the same
    // x = octant pi/4 + r, 0 <= r < pi/4: odd octants take pi/4 - r, and the sine and
    // cosine swap in octants 1, 2, 5 and 6.
    if (octant % 2 == 1) r = sub(quarter_pi, r);
    const bool use_cosine = octant % 4 == 1 || octant % 4 == 2;
    const bool flip = octant >= 4;
    const u128 t = shift_left(r, 4);  // Q0.128
    const u128 t2 = mul_high(t, t);
    u128 value;
    if (use_cosine)
        value = sum_series(coefficients.cosine, t2);
    else
        value = mul_high(t, sum_series(coefficients.sine, t2));
    return to_double(negative != flip, value);
}

}  // namespace libc::soft
