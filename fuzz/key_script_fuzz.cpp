// Fuzzes the key-script parser with arbitrary text.
//
// An accepted script has one press per comma-separated entry, each for a named key, at a
// moment within range and held for more than 0 and at most a day; written out again
// from its parts it parses to the same presses.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/report.h"
#include "host/cli/key_names.h"
#include "host/cli/key_script.h"

using fuzz::fail;

namespace {

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

bool same(const host::key_press& a, const host::key_press& b) {
    return a.key.code == b.key.code && a.key.extended == b.key.extended && a.when == b.when &&
           a.hold_ps == b.hold_ps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto script = host::parse_key_script(text);
    if (!script.ok()) {
        if (script.error.empty()) fail("refused with no message");
        return 0;
    }
    const auto& presses = script.value;
    std::size_t entries = blank(text) ? 0 : 1;
    for (char c : text) entries += c == ',';
    if (presses.size() != entries) fail("%zu presses from %zu entries", presses.size(), entries);

    std::string written;
    for (const host::key_press& p : presses) {
        const std::string_view name = host::key_name(p.key);
        if (name.empty())
            fail("a press of key %02Xh (extended %d), which has no name", p.key.code,
                 p.key.extended);
        // Picoseconds or a frame number, as a number to print and compare with its limit.
        const std::int64_t at = p.when.time() ? p.when.time()->count() : *p.when.frame();
        const std::int64_t limit = p.when.time() ? host::max_time_ps.count() : host::max_frame;
        if (at < 0 || at > limit)
            fail("a press at %lld, outside 0..%lld", (long long)at, (long long)limit);
        if (p.hold_ps <= emu::picoseconds{} || p.hold_ps > host::max_time_ps)
            fail("a hold of %lld ps", (long long)p.hold_ps.count());
        if (!written.empty()) written += ",";
        written += std::string(name) + "@" + host::to_string(p.when) + "+" +
                   host::to_string(host::time_spec::at_time(p.hold_ps));
    }
    const auto again = host::parse_key_script(written);
    if (!again.ok()) fail("\"%s\" does not parse: %s", written.c_str(), again.error.c_str());
    if (again.value.size() != presses.size())
        fail("\"%s\" reads back as %zu presses", written.c_str(), again.value.size());
    for (std::size_t i = 0; i < presses.size(); ++i)
        if (!same(presses[i], again.value[i]))
            fail("\"%s\": press %zu reads back differently", written.c_str(), i + 1);
    return 0;
}
