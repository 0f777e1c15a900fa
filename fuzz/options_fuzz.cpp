// Fuzzes the command-line parser with arbitrary arguments: the input split at NUL bytes.
//
// Both entry points (a span of arguments, and argc/argv) must agree; an accepted command
// line has a scale in range (or 0, the default), screenshots ending in .png, a recording
// ending in .gif, .mp4, .webm or .mkv, and the presses of its key script (the default one
// when --keys is not given).
// validate_outputs is left out: it looks at the file system.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/report.h"
#include "host/cli/key_script.h"
#include "host/cli/options.h"

using fuzz::fail;

namespace {

constexpr std::size_t max_args = 64;

bool ends_with_nocase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = s[s.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool same_presses(const std::vector<host::key_press>& a, const std::vector<host::key_press>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].key.code != b[i].key.code || a[i].key.extended != b[i].key.extended ||
            !(a[i].when == b[i].when) || a[i].hold_ps != b[i].hold_ps)
            return false;
    return true;
}

bool same(const host::options& a, const host::options& b) {
    if (a.screenshots.size() != b.screenshots.size()) return false;
    for (std::size_t i = 0; i < a.screenshots.size(); ++i)
        if (!(a.screenshots[i].when == b.screenshots[i].when) ||
            a.screenshots[i].path != b.screenshots[i].path)
            return false;
    return a.headless == b.headless && a.key_script == b.key_script &&
           a.keys_given == b.keys_given && same_presses(a.keys, b.keys) && a.until == b.until &&
           a.console == b.console && a.font_path == b.font_path && a.font_given == b.font_given &&
           a.frames_dir == b.frames_dir && a.record_path == b.record_path && a.scale == b.scale &&
           a.fullscreen == b.fullscreen && a.integer_scale == b.integer_scale &&
           a.filter == b.filter && a.vsync == b.vsync && a.page_echo == b.page_echo &&
           a.shape == b.shape && a.record_shape == b.record_shape &&
           a.screenshot_dir == b.screenshot_dir && a.help == b.help && a.version == b.version;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words;
    if (size > 0) {
        const std::string_view all(reinterpret_cast<const char*>(data), size);
        for (std::size_t begin = 0; words.size() < max_args;) {
            const std::size_t nul = all.find('\0', begin);
            words.emplace_back(
                all.substr(begin, nul == std::string_view::npos ? nul : nul - begin));
            if (nul == std::string_view::npos) break;
            begin = nul + 1;
        }
    }
    const std::vector<std::string_view> args(words.begin(), words.end());
    std::vector<const char*> argv{"bbs-intro"};
    for (const std::string& w : words) argv.push_back(w.c_str());

    const auto from_span = host::parse_options(args);
    const auto from_argv = host::parse_options(int(argv.size()), argv.data());
    if (from_span.error != from_argv.error)
        fail("span: \"%s\", argv: \"%s\"", from_span.error.c_str(), from_argv.error.c_str());
    if (!from_span.ok()) return 0;
    const host::options& o = from_span.value;
    if (!same(o, from_argv.value)) fail("span and argv give different options");

    // 0 is the default: as large as the screen has room for.
    if (o.scale != 0 && (o.scale < host::min_scale || o.scale > host::max_scale))
        fail("scale %d", o.scale);
    for (const host::screenshot_request& s : o.screenshots)
        if (!ends_with_nocase(s.path, ".png")) fail("screenshot \"%s\"", s.path.c_str());
    const auto recordable = [](const std::string& p) {
        for (const char* kind : {".gif", ".mp4", ".webm", ".mkv"})
            if (ends_with_nocase(p, kind)) return true;
        return false;
    };
    if (!o.record_path.empty() && !recordable(o.record_path))
        fail("recording \"%s\"", o.record_path.c_str());
    if (!o.help && !o.version) {
        const auto keys = host::parse_key_script(o.key_script);
        if (!keys.ok())
            fail("key script \"%s\" was accepted but does not parse", o.key_script.c_str());
        if (!same_presses(o.keys, keys.value))
            fail("the presses are not those of \"%s\"", o.key_script.c_str());
    }
    return 0;
}
