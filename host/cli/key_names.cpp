// Key names come from the one key table (host/keys/key_table.h); this file only looks them
// up, in any case.
#include "host/cli/key_names.h"

#include <array>
#include <cstddef>

#include "host/keys/key_table.h"

namespace host {

namespace {

constexpr std::size_t named_count = [] {
    std::size_t n = 0;
    for (const key_entry& e : key_table) n += !e.name.empty();
    return n;
}();

// The table's named rows, in its order.
constexpr auto names = [] {
    std::array<named_key, named_count> out{};
    std::size_t i = 0;
    for (const key_entry& e : key_table)
        if (!e.name.empty()) out[i++] = {e.name, e.key};
    return out;
}();

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool same_name(std::string_view typed, std::string_view name) {
    if (typed.size() != name.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (lower(typed[i]) != name[i]) return false;
    return true;
}

}  // namespace

std::span<const named_key> key_name_table() { return names; }

std::optional<emu::key> key_from_name(std::string_view name) {
    for (const named_key& k : names)
        if (same_name(name, k.name)) return k.key;
    return std::nullopt;
}

std::string_view key_name(emu::key k) {
    for (const named_key& n : names)
        if (n.key.code == k.code && n.key.extended == k.extended) return n.name;
    return {};
}

}  // namespace host
