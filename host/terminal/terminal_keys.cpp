/*
 * Decodes a terminal's input byte by byte: ordinary bytes go through the character tables at once,
 * while an ESC starts a sequence gathered in pending_ until its final byte, when the sequence
 * tables name the key. Both paths end in a lookup by name, and a name the key table lacks gives no
 * key. The buffer outlives each call, so a sequence may arrive split over several reads. Since
 * only time tells a lone ESC from the start of a sequence, the caller has to keep calling tick
 * even when no bytes come.
 */
#include "host/terminal/terminal_keys.h"

#include <cstring>
#include <optional>

#include "host/cli/key_names.h"

namespace host {

namespace {

std::optional<typed_key> named(std::string_view name, bool shift = false) {
    if (const std::optional<emu::key> k = key_from_name(name)) return typed_key{*k, shift};
    return std::nullopt;
}

// A US layout: the character each key types, without and with Shift.
struct key_chars {
    char plain, shifted;
    std::string_view name;
};
constexpr key_chars punctuation[] = {
    {'1', '!', "1"},           {'2', '@', "2"},        {'3', '#', "3"},
    {'4', '$', "4"},           {'5', '%', "5"},        {'6', '^', "6"},
    {'7', '&', "7"},           {'8', '*', "8"},        {'9', '(', "9"},
    {'0', ')', "0"},           {'-', '_', "minus"},    {'=', '+', "equals"},
    {'[', '{', "lbracket"},    {']', '}', "rbracket"}, {';', ':', "semicolon"},
    {'\'', '"', "apostrophe"}, {'`', '~', "grave"},    {'\\', '|', "backslash"},
    {',', '<', "comma"},       {'.', '>', "period"},   {'/', '?', "slash"},
};

std::optional<typed_key> key_for_char(char c) {
    if (c >= 'a' && c <= 'z') return named(std::string_view(&c, 1));
    // 'Q' looks up "q" and adds Shift: a letter's key goes by its lower-case name.
    if (c >= 'A' && c <= 'Z') {
        const char lower = char(c - 'A' + 'a');
        return named(std::string_view(&lower, 1), true);
    }
    for (const key_chars& k : punctuation) {
        if (c == k.plain) return named(k.name);
        if (c == k.shifted) return named(k.name, true);
    }
    switch (c) {
        case ' ':
            return named("space");
        // Enter comes as CR from a raw terminal, which has ICRNL off, and as LF from piped text.
        case '\r':
        case '\n':
            return named("enter");
        case '\t':
            return named("tab");
        case 0x7F:
        case 0x08:
            return named("backspace");
    }
    return std::nullopt;
}

// CSI n ~ (VT220 and xterm) by n.
std::string_view tilde_key(int n) {
    // The numbering has gaps at 16 and 22, so F6 is 17 and F11 is 23.
    switch (n) {
        case 1:
        case 7:
            return "home";
        case 2:
            return "insert";
        case 3:
            return "delete";
        case 4:
        case 8:
            return "end";
        case 5:
            return "pgup";
        case 6:
            return "pgdn";
        case 11:
            return "f1";
        case 12:
            return "f2";
        case 13:
            return "f3";
        case 14:
            return "f4";
        case 15:
            return "f5";
        case 17:
            return "f6";
        case 18:
            return "f7";
        case 19:
            return "f8";
        case 20:
            return "f9";
        case 21:
            return "f10";
        case 23:
            return "f11";
        case 24:
            return "f12";
    }
    return "";
}

// The final letter of CSI ... x or SS3 x.
std::string_view letter_key(char final) {
    switch (final) {
        case 'A':
            return "up";
        case 'B':
            return "down";
        case 'C':
            return "right";
        case 'D':
            return "left";
        case 'H':
            return "home";
        case 'F':
            return "end";
        case 'P':
            return "f1";
        case 'Q':
            return "f2";
        case 'R':
            return "f3";
        case 'S':
            return "f4";
    }
    return "";
}

// The key of a whole sequence ("\e[15~", "\eOP", "\e[1;2A", "\e[[A"), or "" for one this
// table does not know (and for terminals' answers).
std::string_view sequence_key(std::string_view s) {
    if (s.size() == 3 && s[1] == 'O') return letter_key(s[2]);
    if (s.size() == 4 && s[1] == '[' && s[2] == '[') {  // the Linux console's F1-F5
        if (s[3] >= 'A' && s[3] <= 'E') {
            static constexpr std::string_view f[] = {"f1", "f2", "f3", "f4", "f5"};
            return f[s[3] - 'A'];
        }
        return "";
    }
    // At least three bytes from here on, so the length below cannot wrap: "\e[A" leaves params
    // empty.
    if (s.size() < 3 || s[1] != '[') return "";
    const std::string_view params = s.substr(2, s.size() - 3);
    const char final = s.back();
    if (!params.empty() && (params[0] < '0' || params[0] > '9')) return "";  // "?", ">", ...
    // Only the number before the first ';' counts: "\e[15;2~" gives 15 and so plain F5, its
    // modifier ignored.
    int first = 0;
    for (char c : params) {
        if (c == ';') break;
        if (c < '0' || c > '9') return "";
        first = first * 10 + (c - '0');
    }
    if (final == '~') return tilde_key(first);
    // A larger number means no key: "\e[24;80R", a cursor report, gives 24 and does not pass for
    // F3.
    if (first <= 1) return letter_key(final);  // CSI A, or CSI 1;5A with a modifier
    return "";
}

}  // namespace

std::vector<typed_key> terminal_keys::feed(std::string_view bytes, clock::time_point now) {
    // An overdue ESC is settled before the new bytes, or a '[' typed long after Esc would be taken
    // as part of a sequence.
    std::vector<typed_key> out = tick(now);
    for (const char c : bytes) {
        // Stamped while nothing is pending, so the later bytes of a sequence do not prolong its
        // wait.
        if (pending_.empty()) pending_since_ = now;
        decode_byte(c, out);
    }
    return out;
}

std::vector<typed_key> terminal_keys::tick(clock::time_point now) {
    std::vector<typed_key> out;
    if (!pending_.empty() && now - pending_since_ >= lone_esc_wait) {
        if (pending_.size() == 1) {
            if (auto k = named("esc")) out.push_back(*k);
        }
        pending_.clear();  // a sequence cut short: nothing
    }
    return out;
}

terminal_ask terminal_keys::take_ask() {
    const terminal_ask a = ask_;
    ask_ = terminal_ask::none;
    return a;
}

void terminal_keys::end_sequence(std::vector<typed_key>& out) {
    if (auto k = named(sequence_key(pending_))) out.push_back(*k);
    pending_.clear();
}

// Works by how much is pending: nothing, an ESC alone, or a sequence under way. For "\e[15~" the
// '[' joins the ESC, '1' and '5' lie below 0x40 and are only gathered, and '~' (0x7E) ends it as
// F5.
void terminal_keys::decode_byte(char c, std::vector<typed_key>& out) {
    if (!pending_.empty()) {
        if (pending_.size() == 1) {
            if (c == '[' || c == 'O') {
                pending_ += c;
                return;
            }
            // ESC then a plain byte: Esc typed, then that byte (Alt+key comes as this too).
            if (auto k = named("esc")) out.push_back(*k);
            pending_.clear();
            // A second ESC may itself begin a sequence, so it waits in its turn: ESC ESC [ A gives
            // Esc, then Up.
            if (c != '\x1b') {
                decode_byte(c, out);
                return;
            }
            pending_ = "\x1b";
            return;
        }
        pending_ += c;
        const bool ss3 = pending_[1] == 'O';
        // '[' (0x5B) lies in the final-byte range, so without this "\e[[A" would end one byte
        // early and type a shifted A.
        const bool linux_f = pending_.size() == 3 && pending_[2] == '[';
        const bool final_byte = (c >= 0x40 && c <= 0x7E) && !linux_f;
        // An SS3 sequence ends at its third byte; the limit closes one whose final byte does not
        // come.
        if (ss3 || final_byte || pending_.size() > 32) end_sequence(out);
        return;
    }
    switch (c) {
        case '\x1b':
            pending_ = "\x1b";
            return;
        case '\x03':
            if (ask_ == terminal_ask::none) ask_ = terminal_ask::interrupt;
            return;
        case '\x1a':
            if (ask_ == terminal_ask::none) ask_ = terminal_ask::suspend;
            return;
    }
    if (auto k = key_for_char(c)) out.push_back(*k);
}

}  // namespace host
