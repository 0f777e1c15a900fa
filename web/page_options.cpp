/*
 * Turns the page's four optional URL values into one page_options, checking them in a fixed order
 * and returning at the first bad one, so a single error is reported even when several values are
 * wrong.
 */
#include "web/page_options.h"

#include <string>

namespace web {

host::parsed<page_options> parse_page_options(std::optional<std::string_view> keys,
                                              std::optional<std::string_view> stop,
                                              std::optional<std::string_view> pacing,
                                              std::optional<std::string_view> embed) {
    // Starts from the struct's defaults, which an absent parameter leaves untouched.
    page_options o;
    if (keys) {
        auto script = host::parse_key_script(*keys);
        if (!script) return {{}, "keys: " + script.error};
        o.keys = std::move(script.value);
    }
    if (stop) {
        auto when = host::parse_time_spec(*stop);
        if (!when) return {{}, "stop: " + when.error};
        o.stop = when.value;
    }
    if (pacing) {
        // Matching is exact, and a present but empty value is refused too: pace: "" is not real or
        // fast.
        if (*pacing == "real")
            o.pacing = pace::real_time;
        else if (*pacing == "fast")
            o.pacing = pace::fast;
        else
            return {{}, "pace: \"" + std::string(*pacing) + "\" is not real or fast"};
    }
    if (embed) {
        if (*embed != "0" && *embed != "1")
            return {{}, "embed: \"" + std::string(*embed) + "\" is not 0 or 1"};
        // Only "0" or "1" gets this far, so anything but "1" means false.
        o.embedded = *embed == "1";
    }
    return {std::move(o), {}};
}

}  // namespace web
