// Fuzzes the time and duration parsers with arbitrary text.
//
// Whatever is accepted lies within a day (or a day's frames); its written form reads
// back as the same moment and is written the same way again; and a length of time is
// accepted exactly when the same text is accepted as a time (not a frame), with the same
// value.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/report.h"
#include "host/cli/time_spec.h"

using fuzz::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto when = host::parse_time_spec(text);
    const auto length = host::parse_duration(text);

    if (!when.ok() && when.error.find("bad time") != 0)
        fail("time error \"%s\" does not say what it is", when.error.c_str());
    if (!length.ok() && length.error.find("bad duration") != 0)
        fail("duration error \"%s\" does not say what it is", length.error.c_str());

    const bool as_time = when.ok() && when.value.time();
    if (length.ok() != as_time)
        fail("parse_duration %s what parse_time_spec %s as a time",
             length.ok() ? "accepts" : "refuses", as_time ? "accepts" : "refuses");
    if (length.ok() && length.value != *when.value.time())
        fail("duration %lld ps, time %lld ps", (long long)length.value.count(),
             (long long)when.value.time()->count());
    if (!when.ok()) return 0;

    const host::time_spec t = when.value;
    // Picoseconds or a frame number, as a number to print and compare with its limit.
    const auto number = [](const host::time_spec& s) {
        return s.time() ? s.time()->count() : *s.frame();
    };
    const std::int64_t limit = t.time() ? host::max_time_ps.count() : host::max_frame;
    if (number(t) < 0 || number(t) > limit)
        fail("accepted %lld, outside 0..%lld", (long long)number(t), (long long)limit);

    const std::string written = host::to_string(t);
    const auto again = host::parse_time_spec(written);
    if (!again.ok())
        fail("to_string wrote \"%s\", which does not parse: %s", written.c_str(),
             again.error.c_str());
    if (!(again.value == t))
        fail("\"%s\" reads back as %lld, not %lld", written.c_str(), (long long)number(again.value),
             (long long)number(t));
    if (host::to_string(again.value) != written)
        fail("\"%s\" is written differently the second time", written.c_str());
    return 0;
}
