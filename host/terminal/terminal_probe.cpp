/*
 * Sends both questions in one write, then gathers input until the device attributes arrive, the
 * time runs out or the input ends. All the bytes so far are parsed again after each read, so an
 * answer split between reads needs no saved state.
 */
#include "host/terminal/terminal_probe.h"

#include <poll.h>
#include <unistd.h>

namespace host {

namespace {

// The parameters of CSI ? params final at `at` (which points at the ESC), and its end.
struct csi_answer {
    std::string_view params;
    std::string_view tail;  // intermediate and final bytes
    std::size_t end = 0;
};

// "\e[?62;4c" gives params "62;4", tail "c" and end 8. An answer still lacking its final byte
// fails like any other text.
bool parse_csi_answer(std::string_view bytes, std::size_t at, csi_answer& out) {
    if (bytes.substr(at, 3) != "\x1b[?") return false;
    std::size_t i = at + 3;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
    const std::size_t params_end = i;
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
    if (i >= bytes.size() || bytes[i] < 0x40 || bytes[i] > 0x7E) return false;
    out.params = bytes.substr(at + 3, params_end - at - 3);
    out.tail = bytes.substr(params_end, i + 1 - params_end);
    out.end = i + 1;
    return true;
}

// Compares whole fields, so "4" is not found in "64;14".
bool lists(std::string_view params, std::string_view wanted) {
    while (true) {
        const auto semi = params.find(';');
        if (params.substr(0, semi) == wanted) return true;
        if (semi == std::string_view::npos) return false;
        params.remove_prefix(semi + 1);
    }
}

}  // namespace

terminal_answers read_answers(std::string_view bytes) {
    terminal_answers a;
    for (std::size_t i = 0; i < bytes.size();) {
        csi_answer c;
        if (bytes[i] == '\x1b' && parse_csi_answer(bytes, i, c)) {
            if (c.tail == "c") {
                a.answered = true;
                // The first parameter is the terminal's class, not an attribute, so the search
                // starts after the first ';': in "62;4" only "4" is searched.
                a.sixel = lists(c.params.substr(c.params.find(';') == std::string_view::npos
                                                    ? c.params.size()
                                                    : c.params.find(';') + 1),
                                "4");
            } else if (c.tail == "$y" && c.params.starts_with("2026;")) {
                // In "2026;2$y" the state is "2", reset but known; "0" would mean the mode is not
                // recognized.
                const std::string_view state = c.params.substr(5);
                a.synchronized = state == "1" || state == "2";
            }
            i = c.end;
            continue;
        }
        // An ESC that opens no complete answer is kept too, so the sequence of an arrow key comes
        // through whole.
        a.other_bytes += bytes[i++];
    }
    return a;
}

terminal_answers ask_terminal(int in, int out, std::chrono::milliseconds wait) {
    if (::write(out, terminal_questions.data(), terminal_questions.size()) < 0) return {};
    // A fixed deadline: bytes that trickle in do not extend the wait.
    const auto until = std::chrono::steady_clock::now() + wait;
    std::string got;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{in, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) break;
        char bytes[256];
        const ssize_t n = ::read(in, bytes, sizeof bytes);
        if (n <= 0) break;
        got.append(bytes, std::size_t(n));
        if (read_answers(got).answered) break;
    }
    return read_answers(got);
}

}  // namespace host
