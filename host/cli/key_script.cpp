/*
 * Turns the text of a key script into a list of presses, or into one message that says which entry
 * is wrong and why. `parse_key_script` cuts the text at commas and numbers the entries from 1;
 * `read_entry` splits one entry at "@" and "+", then leaves the key to `key_from_name` and the
 * times to `parse_time_spec` and `parse_duration`. The first bad entry ends the parse, and the
 * presses read before it are dropped with it.
 */
#include "host/cli/key_script.h"

#include <string>

#include "host/cli/key_names.h"

namespace host {

namespace {

// Strips spaces and tabs only, so a line break stays in the text.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// One entry, already trimmed and not empty; the error is the reason alone.
parsed<key_press> read_entry(std::string_view entry) {
    const auto at = entry.find('@');
    if (at == std::string_view::npos) return {{}, "no \"@\" before the time"};
    const std::string_view name = trim(entry.substr(0, at));
    std::string_view when = trim(entry.substr(at + 1));
    std::string_view hold;
    // "esc@20s+2s" splits into the time "20s" and the hold "2s". A "+" with nothing after it is
    // refused here, so from this point an empty `hold` means that none was written and `hold_ps`
    // keeps its default.
    if (const auto plus = when.find('+'); plus != std::string_view::npos) {
        hold = trim(when.substr(plus + 1));
        when = trim(when.substr(0, plus));
        if (hold.empty()) return {{}, "no hold after \"+\""};
    }

    key_press press;
    if (name.empty()) return {{}, "no key before \"@\""};
    if (auto k = key_from_name(name))
        press.key = *k;
    else
        return {{}, "unknown key \"" + std::string(name) + "\""};

    auto t = parse_time_spec(when);
    if (!t) return {{}, t.error};
    press.when = t.value;

    if (!hold.empty()) {
        auto h = parse_duration(hold);
        if (!h) return {{}, "hold: " + h.error};
        if (h.value == emu::picoseconds{})
            return {{}, "a hold of 0 releases the key as it is pressed"};
        press.hold_ps = h.value;
    }
    return {press, {}};
}

}  // namespace

parsed<std::vector<key_press>> parse_key_script(std::string_view script) {
    parsed<std::vector<key_press>> out;
    // A blank script is valid and gives no presses; without this return the loop would report
    // entry 1 as empty.
    if (trim(script).empty()) return out;

    int number = 0;
    for (std::size_t begin = 0;;) {
        const std::size_t comma = script.find(',', begin);
        const std::string_view entry =
            trim(script.substr(begin, comma == std::string_view::npos ? comma : comma - begin));
        ++number;
        const std::string where = "key script entry " + std::to_string(number);
        if (entry.empty()) return {{}, where + " is empty"};
        auto press = read_entry(entry);
        if (!press) return {{}, where + " \"" + std::string(entry) + "\": " + press.error};
        out.value.push_back(press.value);
        if (comma == std::string_view::npos) break;
        // After a trailing comma `begin` equals the script's size, which `substr` still accepts:
        // "esc@1s," fails with entry 2 empty.
        begin = comma + 1;
    }
    return out;
}

}  // namespace host
