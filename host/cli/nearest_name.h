// The name a mistyped one was most likely meant to be, for "did you mean" hints.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace host {

// Edits (a letter inserted, removed, changed, or two neighbours swapped) that turn `a`
// into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b);

// Of `names`, the one `typed` is nearest to, or "" when none is near enough to be a
// likely typo: a few edits (more for longer names), or the start of exactly one name.
// Dashes in front count like any other letter, so "-headless" finds "--headless".
std::string_view nearest_name(std::string_view typed, std::span<const std::string_view> names);

}  // namespace host
