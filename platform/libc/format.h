// printf's formatting for builds without a C library: the DOS console writes through it.
// Conversions d i u o x X c s p %, the flags - + space # 0, a width and a precision (numbers
// or *), and the length modifiers hh h l ll j z t. No floating point: %e %f %g and %a take
// their argument and are written as they stand, as is anything else this does not know. A null %s
// prints
// "(null)".
#pragma once

namespace libc {

// Called with each character of the result in order.
using put_char = void (*)(char c, void* context);

// Returns the number of characters given to `put`.
int format(put_char put, void* context, const char* fmt, __builtin_va_list args);

}  // namespace libc
