// How a fuzz target reports a finding: the calls it made so far and what went wrong, on
// standard error, then abort() so that libFuzzer saves the input as a crash.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

// Marks a fuzz target's own model and checks: their branches would only steer the fuzzer
// by the model (and cost it time), so they give no coverage feedback.
#define FUZZ_MODEL __attribute__((no_sanitize("coverage")))

namespace fuzz {

// The calls decoded from the current input, one a line, for the report.
inline std::string& trail() {
    static std::string t;
    return t;
}

inline void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void note(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    trail() += line;
    trail() += '\n';
}

[[noreturn]] inline void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] inline void fail(const char* format, ...) {
    std::fprintf(stderr, "---- calls ----\n%s---- finding ----\n", trail().c_str());
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace fuzz
