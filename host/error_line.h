// The program's lines on standard error: each starts with its name, so that a line in a
// script's log says whose it is.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

namespace host {

inline constexpr std::string_view error_prefix = "bbs-intro: ";

// Writes "bbs-intro: <message>\n" to standard error in one piece.
inline void print_error_line(std::string_view message) {
    std::string line(error_prefix);
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The same with the message made by a printf format.
[[gnu::format(printf, 1, 2)]] inline void print_error_linef(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string message(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(message.data(), message.size() + 1, format, again);
    va_end(again);
    print_error_line(message);
}

}  // namespace host
