// Times are read as integers of picoseconds, never through floating point, so "20.1s" is
// exactly 20'100'000'000'000 ps and a script means the same on every machine.
#include "host/cli/time_spec.h"

#include <algorithm>
#include <chrono>

#include "platform/emulated/timing.h"

namespace host {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number part of "<digits>[.<digits>]" in units of `unit`, or a reason it is not one.
// Each decimal is exact while the unit still divides by ten there.
parsed<emu::picoseconds> read_decimal(std::string_view digits, emu::picoseconds unit) {
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : digits.substr(point + 1);
    if (whole.empty() || (point != std::string_view::npos && fraction.empty()))
        return {{}, "expected digits on both sides of the point"};

    const std::int64_t whole_limit = max_time_ps / unit;
    std::int64_t units = 0;
    for (char c : whole) {
        units = units * 10 + (c - '0');
        if (units > whole_limit) return {{}, "more than 24 hours"};
    }
    if (fraction.find('.') != std::string_view::npos) return {{}, "more than one point"};
    std::int64_t decimals = 0;
    emu::picoseconds step = unit;  // what 1 in the last decimal is worth
    for (char c : fraction) {
        if (step.count() % 10 != 0) return {{}, "finer than a picosecond"};
        step /= 10;
        decimals = decimals * 10 + (c - '0');
    }

    const emu::picoseconds total = units * unit + decimals * step;
    if (total > max_time_ps) return {{}, "more than 24 hours"};
    return {total, {}};
}

// The reason-only core of both public parsers; they add what kind of text was wanted.
parsed<time_spec> read_moment(std::string_view text, bool frames_allowed) {
    if (text.empty()) return {{}, "empty"};
    if (text.front() == '-') return {{}, "negative"};

    if (text.front() == 'f') {
        if (!frames_allowed) return {{}, "frames are not a length of time"};
        const std::string_view number = text.substr(1);
        if (number.empty()) return {{}, "no frame number after f"};
        if (number.front() == '-') return {{}, "negative"};
        std::int64_t n = 0;
        for (char c : number) {
            if (!is_digit(c)) return {{}, "a frame number is whole digits"};
            n = n * 10 + (c - '0');
            if (n > max_frame) return {{}, "more than 24 hours of frames"};
        }
        return {time_spec::at_frame(n), {}};
    }

    // By position, not by iterator pair: emscripten's libc++ lacks that C++20 constructor.
    const std::size_t unit_at = std::size_t(
        std::find_if(text.begin(), text.end(), [](char c) { return !is_digit(c) && c != '.'; }) -
        text.begin());
    const std::string_view number = text.substr(0, unit_at);
    const std::string_view unit = text.substr(unit_at);
    if (number.empty()) return {{}, "expected a number"};
    if (unit.empty())
        return {{},
                frames_allowed ? "no unit (m, s, ms, or f before a frame number)"
                               : "no unit (m, s or ms)"};

    emu::picoseconds unit_length{};
    if (unit == "m")
        unit_length = std::chrono::minutes(1);
    else if (unit == "s")
        unit_length = std::chrono::seconds(1);
    else if (unit == "ms")
        unit_length = std::chrono::milliseconds(1);
    else
        return {{}, "unknown unit \"" + std::string(unit) + "\" (m, s or ms)"};
    auto ps = read_decimal(number, unit_length);
    if (!ps) return {{}, ps.error};
    return {time_spec::at_time(ps.value), {}};
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// `value` units of 10^-decimals, written with the trailing zeros of the fraction dropped.
std::string decimal_text(std::int64_t value, int decimals) {
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    std::string out = std::to_string(value / scale);
    std::int64_t rest = value % scale;
    if (rest != 0) {
        std::string fraction = std::to_string(rest);
        fraction.insert(0, std::size_t(decimals) - fraction.size(), '0');
        fraction.erase(fraction.find_last_not_of('0') + 1);
        out += "." + fraction;
    }
    return out;
}

}  // namespace

parsed<time_spec> parse_time_spec(std::string_view text) {
    auto r = read_moment(text, true);
    if (!r) r.error = "bad time " + in_quotes(text) + ": " + r.error;
    return r;
}

parsed<emu::picoseconds> parse_duration(std::string_view text) {
    auto r = read_moment(text, false);
    if (!r) return {{}, "bad duration " + in_quotes(text) + ": " + r.error};
    return {*r.value.time(), {}};  // without frames, always a time
}

std::string to_string(const time_spec& when) {
    if (const std::int64_t* number = when.frame()) return "f" + std::to_string(*number);
    const emu::picoseconds t = *when.time();
    if (t == emu::picoseconds{} || t >= std::chrono::seconds(1))
        return decimal_text(t.count(), 12) + "s";
    return decimal_text(t.count(), 9) + "ms";
}

}  // namespace host
