/*
 * Formats printf-style text one character at a time through a caller's callback, with no output
 * buffer. `format` copies plain characters, and at each '%' has `read_directive` parse the fields
 * into a `directive`, which `convert` uses to fetch the argument and lay it out. Both share one
 * argument list, so arguments must be taken in the order the directives name them. Output goes
 * through `writer`, whose count becomes the result. A directive that `convert` refuses is echoed
 * from the format string.
 */
#include "platform/libc/format.h"

#include <cstdint>

namespace libc {

namespace {

struct writer {
    put_char put;
    void* context;
    int count = 0;

    void one(char c) {
        put(c, context);
        ++count;
    }
    // A zero or negative `n` writes nothing, so callers pass width minus length without checking
    // its sign.
    void repeat(char c, int n) {
        for (; n > 0; --n) one(c);
    }
    void text(const char* s, int n) {
        for (int i = 0; i < n; ++i) one(s[i]);
    }
};

// One directive: its flags, width, precision, argument size and conversion character.
struct directive {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    int precision = -1;  // none given
    int size = 0;        // how wide the argument is: 0 int, 1 long, 2 long long, 3 pointer-sized
    int narrow = 0;      // 1 for h, 2 for hh
    char conversion = 0;
};

// Digits of a 64-bit value in `base`, least significant first, with 32-bit divisions only
// (a 386 has no 64-bit divide, and a library call for one is what we do not have).
int digits_of(std::uint64_t value, unsigned base, bool upper, char* out) {
    const char* const symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int n = 0;
    // Long division over four 16-bit parts, top first. The remainder stays below `base`, so
    // `current` fits 32 bits and each quotient fits 16. For 65536 in base 10, part 1 leaves rest
    // 1, then 65536 / 10 gives 6553 and the digit 6.
    std::uint16_t part[4] = {std::uint16_t(value), std::uint16_t(value >> 16),
                             std::uint16_t(value >> 32), std::uint16_t(value >> 48)};
    // The test comes after the digit is stored, so a value of 0 still yields one '0'.
    do {
        std::uint32_t rest = 0;
        bool nonzero = false;
        for (int i = 3; i >= 0; --i) {
            const std::uint32_t current = (rest << 16) | part[i];
            part[i] = std::uint16_t(current / base);
            rest = current % base;
            nonzero = nonzero || part[i] != 0;
        }
        out[n++] = symbols[rest];
        if (!nonzero) break;
    } while (true);
    return n;
}

// Lays out spaces, prefix, zeros, digits, in that order, with the spaces last when left-aligned.
// The sign travels apart from the magnitude so that zeros can go between it and the digits.
void put_integer(writer& w, const directive& s, std::uint64_t magnitude, bool negative,
                 unsigned base, bool upper, bool is_signed) {
    // The longest case is 64 bits in octal, 22 digits.
    char digits[24];
    // An explicit precision of 0 prints no digits for the value 0.
    int n = (magnitude == 0 && s.precision == 0) ? 0 : digits_of(magnitude, base, upper, digits);
    const char* prefix = "";
    if (is_signed)
        prefix = negative ? "-" : s.plus ? "+" : s.space ? " " : "";
    else if (s.alternate && base == 16 && magnitude != 0)
        prefix = upper ? "0X" : "0x";
    int zeros = s.precision > n ? s.precision - n : 0;
    // Octal's '#' asks for a leading 0, not a prefix. It is added only if neither the precision
    // nor the value supplies one: 8 gives "010", while 0 stays "0".
    if (s.alternate && base == 8 && zeros == 0 && (n == 0 || digits[n - 1] != '0')) zeros = 1;
    int prefix_length = 0;
    while (prefix[prefix_length] != 0) ++prefix_length;
    int pad = s.width - prefix_length - zeros - n;
    // Zero padding yields to '-' and to a given precision. "%06d" of -42 has a pad of 3, which
    // moves into `zeros` and gives "-00042".
    if (s.zero && !s.left && s.precision < 0 && pad > 0) {
        zeros += pad;
        pad = 0;
    }
    if (!s.left) w.repeat(' ', pad);
    w.text(prefix, prefix_length);
    w.repeat('0', zeros);
    while (n > 0) w.one(digits[--n]);
    if (s.left) w.repeat(' ', pad);
}

// Pads with spaces whatever the '0' flag says; text longer than the width is written whole.
void put_padded(writer& w, const directive& s, const char* text, int length) {
    if (!s.left) w.repeat(' ', s.width - length);
    w.text(text, length);
    if (s.left) w.repeat(' ', s.width - length);
}

// Reads the directive after a '%' from `fmt`, taking a '*' width or precision from the
// arguments, and leaves `fmt` on its conversion character (0 when the format ends first).
directive read_directive(const char*& fmt, __builtin_va_list* args) {
    directive s;
    // Flags may come in any order and repeat. A leading 0 is consumed here, so "%08d" sets `zero`
    // and then reads a width of 8.
    for (;; ++fmt) {
        if (*fmt == '-')
            s.left = true;
        else if (*fmt == '+')
            s.plus = true;
        else if (*fmt == ' ')
            s.space = true;
        else if (*fmt == '#')
            s.alternate = true;
        else if (*fmt == '0')
            s.zero = true;
        else
            break;
    }
    if (*fmt == '*') {
        s.width = __builtin_va_arg(*args, int);
        // A negative '*' width means left-aligned: -8 acts as "-8" in the format.
        if (s.width < 0) {
            s.left = true;
            s.width = -s.width;
        }
        ++fmt;
    } else {
        while (*fmt >= '0' && *fmt <= '9') s.width = s.width * 10 + (*fmt++ - '0');
    }
    if (*fmt == '.') {
        ++fmt;
        // A '.' with no digits after it means precision 0, not none.
        s.precision = 0;
        if (*fmt == '*') {
            s.precision = __builtin_va_arg(*args, int);
            // A negative '*' precision counts as none given, which also lets the '0' flag work
            // again.
            if (s.precision < 0) s.precision = -1;
            ++fmt;
        } else {
            while (*fmt >= '0' && *fmt <= '9') s.precision = s.precision * 10 + (*fmt++ - '0');
        }
    }
    if (*fmt == 'h') {
        s.narrow = 1;
        if (*++fmt == 'h') s.narrow = 2, ++fmt;
    } else if (*fmt == 'l') {
        s.size = 1;
        if (*++fmt == 'l') s.size = 2, ++fmt;
    } else if (*fmt == 'j') {
        s.size = 2, ++fmt;
    } else if (*fmt == 'z' || *fmt == 't') {
        s.size = 3, ++fmt;
    }
    s.conversion = *fmt;
    return s;
}

// Writes the next argument as `s` says. False, when the directive is not one this library
// converts (floating point among them, whose argument it still takes).
bool convert(writer& w, const directive& s, __builtin_va_list* args) {
    switch (s.conversion) {
        case 'd':
        case 'i': {
            std::int64_t v = s.size == 2   ? __builtin_va_arg(*args, long long)
                             : s.size == 1 ? __builtin_va_arg(*args, long)
                             : s.size == 3 ? std::int64_t(__builtin_va_arg(*args, __PTRDIFF_TYPE__))
                                           : __builtin_va_arg(*args, int);
            // Narrow arguments arrive promoted to int, so they are cut back here: 0x12345 under
            // 'h' becomes 0x2345.
            if (s.narrow == 1) v = short(v);
            if (s.narrow == 2) v = static_cast<signed char>(v);
            // Negating as unsigned also works for the most negative value, whose magnitude 2^63
            // does not fit an int64_t.
            const std::uint64_t magnitude = v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v);
            put_integer(w, s, magnitude, v < 0, 10, false, true);
            return true;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            std::uint64_t v = s.size == 2   ? __builtin_va_arg(*args, unsigned long long)
                              : s.size == 1 ? __builtin_va_arg(*args, unsigned long)
                              : s.size == 3 ? std::uint64_t(__builtin_va_arg(*args, __SIZE_TYPE__))
                                            : __builtin_va_arg(*args, unsigned);
            if (s.narrow == 1) v = std::uint16_t(v);
            if (s.narrow == 2) v = std::uint8_t(v);
            const unsigned base = s.conversion == 'u' ? 10 : s.conversion == 'o' ? 8 : 16;
            put_integer(w, s, v, false, base, s.conversion == 'X', false);
            return true;
        }
        case 'p': {
            directive p = s;
            // Gives the "0x" prefix; a null pointer prints as plain "0", since zero takes no
            // prefix.
            p.alternate = true;
            put_integer(
                w, p,
                std::uint64_t(reinterpret_cast<__UINTPTR_TYPE__>(__builtin_va_arg(*args, void*))),
                false, 16, false, false);
            return true;
        }
        case 'c': {
            const char c = char(__builtin_va_arg(*args, int));
            put_padded(w, s, &c, 1);
            return true;
        }
        case 's': {
            const char* text = __builtin_va_arg(*args, const char*);
            if (text == nullptr) text = "(null)";
            // The precision is tested before the byte is read, so text without a terminator works
            // if the precision stays within it.
            int length = 0;
            while ((s.precision < 0 || length < s.precision) && text[length] != 0) ++length;
            put_padded(w, s, text, length);
            return true;
        }
        case '%':
            w.one('%');
            return true;
        // Taking the double keeps later directives aligned with their own arguments.
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':  // no floating point here: the argument is taken, the directive shown
            (void)__builtin_va_arg(*args, double);
            return false;
        default:  // not ours to convert
            return false;
    }
}

}  // namespace

int format(put_char put, void* context, const char* fmt, __builtin_va_list args) {
    writer w{put, context};
    __builtin_va_list ap;
    // Where va_list is an array type, the parameter `args` is really a pointer and `&args` has the
    // wrong type; a local copy can be passed by address.
    __builtin_va_copy(ap, args);
    while (*fmt != 0) {
        if (*fmt != '%') {
            w.one(*fmt++);
            continue;
        }
        const char* const start = fmt++;
        const directive s = read_directive(fmt, &ap);
        // Leaves before the `++fmt` below, which would step over the terminator.
        if (s.conversion == 0) {  // a lone % at the end: written as it stands
            w.text(start, int(fmt - start));
            break;
        }
        // Stepping past the conversion character first makes an echoed directive include it.
        ++fmt;
        if (!convert(w, s, &ap)) w.text(start, int(fmt - start));  // the directive as written
    }
    __builtin_va_end(ap);
    return w.count;
}

}  // namespace libc
