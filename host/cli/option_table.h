// The options, one entry each: how bbs-intro reads it and what its help says. parse_options,
// --help, the manual's option list and the tests all go by this table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/cli/options.h"

namespace host {

// Returns "" or the reason the value is wrong; the caller adds the option's name.
using option_setter = std::string (*)(options&, std::string_view value);

enum class takes { nothing, value, value_or_empty };

struct option_spec {
    std::string_view name;   // "--keys"
    std::string_view value;  // what the value is called in help ("SCRIPT"); "" for none
    std::string_view alias;  // a second name ("-h"), or ""
    takes arg;
    bool each_counts;  // every value given counts; else the last one wins
    option_setter apply;
    std::string_view before;   // what --help shows before it: a group's heading, or ""
    std::string_view help;     // lines of the help column, '\n' between them
    bool window_only = false;  // means nothing without a window: --headless warns of it
};

std::span<const option_spec> option_table();

}  // namespace host
