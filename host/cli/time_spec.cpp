// Times are read as integers of picoseconds, never through floating point, so "20.1s" is
// exactly 20'100'000'000'000 ps and a script means the same on every machine.
#include "host/cli/time_spec.h"

#include <algorithm>

#include "platform/emulated/timing.h"

namespace host {

namespace timing = emu::timing;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number part of "<digits>[.<digits>]" in units of `unit_ps`, or a reason it is not one.
// Each decimal is exact while the unit still divides by ten there.
parsed<emu::picoseconds> read_decimal(std::string_view digits, emu::picoseconds unit_ps) {
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : digits.substr(point + 1);
    if (whole.empty() || (point != std::string_view::npos && fraction.empty()))
        return {0, "expected digits on both sides of the point"};

    const emu::picoseconds whole_limit = max_time_ps / unit_ps;
    emu::picoseconds units = 0;
    for (char c : whole) {
        units = units * 10 + (c - '0');
        if (units > whole_limit) return {0, "more than 24 hours"};
    }
    if (fraction.find('.') != std::string_view::npos) return {0, "more than one point"};
    emu::picoseconds part = 0, step = unit_ps;  // step: what 1 in the last decimal is worth
    for (char c : fraction) {
        if (step % 10 != 0) return {0, "finer than a picosecond"};
        step /= 10;
        part = part * 10 + (c - '0');
    }
    part *= step;

    const emu::picoseconds total = units * unit_ps + part;
    if (total > max_time_ps) return {0, "more than 24 hours"};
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

    emu::picoseconds unit_ps = 0;
    if (unit == "m")
        unit_ps = 60 * timing::ps_per_s;
    else if (unit == "s")
        unit_ps = timing::ps_per_s;
    else if (unit == "ms")
        unit_ps = timing::ps_per_ms;
    else
        return {{}, "unknown unit \"" + std::string(unit) + "\" (m, s or ms)"};
    auto ps = read_decimal(number, unit_ps);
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
    if (!r) return {0, "bad duration " + in_quotes(text) + ": " + r.error};
    return {r.value.value, {}};
}

std::string to_string(const time_spec& when) {
    if (when.kind == time_spec::frame) return "f" + std::to_string(when.value);
    if (when.value == 0 || when.value >= timing::ps_per_s)
        return decimal_text(when.value, 12) + "s";
    return decimal_text(when.value, 9) + "ms";
}

}  // namespace host
