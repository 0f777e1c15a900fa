// The few C library functions the program calls, and the routines the compiler calls for
// the program's doubles (it is built with soft floats, so that it runs on a 386 without a
// 387). Built with -fno-builtin and without loop-to-call rewriting, so that memset's own
// loop can never become a call to memset.
#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/libc/soft_double.h"
#include "platform/libc/soft_sin.h"
#include "platform/libc/x87_sin.h"

namespace {

std::uint64_t bits(double d) {
    std::uint64_t b;
    __builtin_memcpy(&b, &d, 8);
    return b;
}
double value(std::uint64_t b) {
    double d;
    __builtin_memcpy(&d, &b, 8);
    return d;
}

}  // namespace

extern "C" {

void* memcpy(void* dst, const void* src, __SIZE_TYPE__ n) {
    void* d = dst;
    asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
    return dst;
}

void* memmove(void* dst, const void* src, __SIZE_TYPE__ n) {
    auto* d = static_cast<unsigned char*>(dst);
    auto* s = static_cast<const unsigned char*>(src);
    if (d <= s || d >= s + n) return memcpy(dst, src, n);
    // Overlapping with the destination above: from the last byte down.
    d += n - 1;
    s += n - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return dst;
}

void* memset(void* dst, int c, __SIZE_TYPE__ n) {
    void* d = dst;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(c) : "memory");
    return dst;
}

double __floatsidf(int i) { return value(libc::soft::from_int32(i)); }
double __adddf3(double a, double b) { return value(libc::soft::add(bits(a), bits(b))); }
double __subdf3(double a, double b) {
    return value(libc::soft::add(bits(a), bits(b) ^ 0x8000000000000000u));
}
double __muldf3(double a, double b) { return value(libc::soft::mul(bits(a), bits(b))); }
int __fixdfsi(double a) { return libc::soft::to_int32(bits(a)); }

// FSIN where there is a 387; the same values in software where there is not.
double sin(double x) {
    return value(dos::has_387 ? libc::x87_sin(bits(x)) : libc::soft::sin(bits(x)));
}

}  // extern "C"
