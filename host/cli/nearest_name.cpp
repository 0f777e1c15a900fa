#include "host/cli/nearest_name.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

// Leading dashes are not what people mistype, and would make every short name look near.
std::string_view without_dashes(std::string_view s) {
    while (s.starts_with('-')) s.remove_prefix(1);
    return s;
}

// A typo is a slip or two: one edit in a short name, up to three in a long one; a name of
// one or two letters is too short to tell a slip from another word.
std::size_t edits_allowed(std::string_view name) {
    const std::size_t letters = without_dashes(name).size();
    return letters < 3 ? 0 : std::clamp<std::size_t>(letters / 4, 1, 3);
}

}  // namespace

// Damerau-Levenshtein over the optimal string alignment, in three rows.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}

std::string_view nearest_name(std::string_view typed, std::span<const std::string_view> names) {
    const std::string_view bare = without_dashes(typed);
    if (bare.empty()) return {};
    std::string_view best, only_start;
    std::size_t best_distance = 0, starts = 0;
    for (std::string_view name : names) {
        const std::size_t d = edit_distance(bare, without_dashes(name));
        if (d <= edits_allowed(name) && (best.empty() || d < best_distance)) {
            best = name;
            best_distance = d;
        }
        if (bare.size() >= 3 && without_dashes(name).starts_with(bare)) {
            only_start = name;
            ++starts;
        }
    }
    if (!best.empty()) return best;
    return starts == 1 ? only_start : std::string_view{};
}

}  // namespace host
