// What the page's URL asks for: ?keys=SCRIPT&stop=WHEN&pace=real|fast&embed=0|1.
//
//   keys=  a key script as --keys takes it ("space@9s,esc@20.5s"); the page presses those
//          keys as well as the user's own
//   stop=  a time or frame as --screenshot takes it ("12s", "f630"): the page halts showing
//          the frame that --screenshot at that moment would write
//   pace=  real (the default): each frame on screen when it is due at 70.09 Hz; fast: as
//          fast as the browser allows, yielding now and then (for tests)
//   embed= 1: the picture alone, for an iframe (the page's script lays it out; the program
//          only refuses a value that means neither)
//
// The values are the command line's own syntax, parsed by its own parsers. A "+" stands
// for itself here (a held key: "esc@20s+2s"), not for a space as in HTML forms.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/cli/key_script.h"
#include "host/cli/time_spec.h"

namespace web {

enum class pace { real_time, fast };

struct page_options {
    std::vector<host::key_press> keys;
    std::optional<host::time_spec> stop;
    pace pacing = pace::real_time;
    bool embedded = false;
};

// Each value as the URL gave it, already percent-decoded; nothing when the parameter is
// absent. An error names the parameter: "stop: expected a number".
host::parsed<page_options> parse_page_options(std::optional<std::string_view> keys,
                                              std::optional<std::string_view> stop,
                                              std::optional<std::string_view> pacing,
                                              std::optional<std::string_view> embed);

}  // namespace web
