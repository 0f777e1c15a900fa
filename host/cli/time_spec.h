// Moments of a run as the command line names them: "2m", "9s", "20.5s", "1500ms" or "f630".
//
// A time is virtual time since power-on, in picoseconds, read digit by digit so that
// every decimal written is exact. A frame is a display frame number, counted from the
// first frame after power-on, for moments that should follow the picture rather than
// the clock. Both stop at a day: nothing this program does lasts that long.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/emulated/time.h"
#include "platform/emulated/timing.h"

namespace host {

// What the command-line parsers return: a value, or a one-line message that names the
// problem and the text it was found in. Nothing here throws or exits.
template <class T>
struct parsed {
    T value{};
    std::string error;  // empty when the parse succeeded

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

// A time or a display frame number, of two types: a frame number is a count, and it is
// never read as a time (or added to one) without the frame period of a mode.
struct time_spec {
    std::variant<emu::picoseconds, std::int64_t> moment;

    static constexpr time_spec at_time(emu::picoseconds t) {
        return {decltype(moment)(std::in_place_index<0>, t)};
    }
    static constexpr time_spec at_frame(std::int64_t number) {
        return {decltype(moment)(std::in_place_index<1>, number)};
    }
    // The time, or nullptr for a frame; the frame number, or nullptr for a time.
    constexpr const emu::picoseconds* time() const { return std::get_if<0>(&moment); }
    constexpr const std::int64_t* frame() const { return std::get_if<1>(&moment); }
    friend bool operator==(const time_spec&, const time_spec&) = default;
};

// The longest time accepted, and as many display frames as the faster of the two modes
// shows in that time.
inline constexpr emu::picoseconds max_time_ps = std::chrono::hours(24);
inline constexpr std::int64_t max_frame = std::max(emu::timing::mode_13h.frames_in(max_time_ps),
                                                   emu::timing::mode_03h.frames_in(max_time_ps));

// Which frame a moment means, told to each frame as the frames go by in order from power-on.
// A frame number means that frame. A time means the frame on the screen then: the last one
// whose retrace had begun by it, so the first frame to begin its retrace after the time says
// the one before it was the moment's.
enum class moment_frame { not_yet, this_one, the_one_before };
constexpr moment_frame frame_of_moment(const time_spec& when, std::uint64_t frame_number,
                                       emu::picoseconds retrace_ps) {
    if (const std::int64_t* number = when.frame())
        return frame_number >= std::uint64_t(*number) ? moment_frame::this_one
                                                      : moment_frame::not_yet;
    return *when.time() < retrace_ps ? moment_frame::the_one_before : moment_frame::not_yet;
}

// "<digits>[.<digits>]" and a unit (m, s or ms), or "f<digits>"; no spaces, no sign.
parsed<time_spec> parse_time_spec(std::string_view text);

// A length of time, "<digits>[.<digits>]" and m, s or ms (frames are not a length).
parsed<emu::picoseconds> parse_duration(std::string_view text);

// "9s", "20.5s", "500ms", "f630": seconds from one second on (and for zero), milliseconds
// below it; the text reads back as the same moment.
std::string to_string(const time_spec& when);

}  // namespace host
