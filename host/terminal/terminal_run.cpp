#include "host/terminal/terminal_run.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "host/cli/key_names.h"
#include "host/error_line.h"
#include "host/run/abrupt_end.h"
#include "host/run/page_text.h"
#include "host/run/run_end.h"
#include "host/run/run_setup.h"
#include "host/terminal/terminal_choice.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_probe.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminal_tty.h"
#include "host/terminal/terminal_view.h"
#include "host/terminal/terminal_writer.h"
#include "host/window/pacer.h"

extern char** environ;

namespace host {

namespace {

using wall = std::chrono::steady_clock;

constexpr const char* enter_screen = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";  // alternate screen
constexpr const char* leave_screen = "\x1b[0m\x1b[?25h\x1b[?1049l";
// When the process ends at once: a sequence or a picture half sent cancelled (CAN), the
// synchronized frame ended, then the screen left as at a normal end.
constexpr const char* leave_screen_at_once = "\x18\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr std::chrono::milliseconds key_hold{100};
// How long the terminal has to say what it can do: a local one answers at once, one over
// a network in a round trip; a later answer is dropped as the keys come in.
constexpr std::chrono::milliseconds answer_wait{250};

// BBS_TERMINAL_LOG=FILE logs each frame sent as "frame wall_ns virtual_ps bytes", each one
// dropped as "dropped wall_ns virtual_ps", each key handed to the PC as "key wall_ns
// virtual_ps" and the end as "end wall_ns virtual_ps frames_sent frames_dropped"; at the
// start, the terminal's "size wall_ns 0 columns rows", "pixels wall_ns 0 width height" and
// "symbols" or "images" (CLOCK_MONOTONIC
// nanoseconds): what the tests and bench/terminal.sh read.
struct terminal_log {
    std::FILE* file = nullptr;
    terminal_log() {
        if (const char* path = std::getenv("BBS_TERMINAL_LOG")) file = std::fopen(path, "w");
        if (file) std::setvbuf(file, nullptr, _IOLBF, 0);  // read while the run goes on
    }
    ~terminal_log() {
        if (file) std::fclose(file);
    }
    void note(const char* what, emu::picoseconds at, long a = -1, long b = -1) const {
        if (!file) return;
        // steady_clock is CLOCK_MONOTONIC, the clock Python's time.monotonic_ns() reads.
        const long long wall_ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(wall::now().time_since_epoch())
                .count();
        std::fprintf(file, "%s %lld %lld", what, wall_ns, (long long)at.count());
        if (a >= 0) std::fprintf(file, " %ld", a);
        if (b >= 0) std::fprintf(file, " %ld", b);
        std::fputc('\n', file);
    }
};

// The page as DOS left it: the screen cleared, rows 0 to 19, the cursor in row 20, column 0.
std::string page_left_behind(terminal_charset charset, int columns) {
    const std::optional<text_screen> s = current_text_screen();
    if (!s) return "";
    std::string out = "\x1b[H\x1b[2J";
    for (int row = 0; row < page_rows; ++row) {
        int end = std::min(columns, text_screen::columns);
        while (end > 0 && (s->code(row, end - 1) == ' ' || s->code(row, end - 1) == 0)) --end;
        for (int col = 0; col < end; ++col) {
            const std::uint8_t code = s->code(row, col);
            cell_painter::append_glyph(out, code == 0 ? U' ' : monitor::cp437_to_unicode(code),
                                       charset);
        }
        out += "\r\n";
    }
    return out;
}

// Hands a typed key to the emulated keyboard: pressed now, released a moment later, inside
// Shift when it was typed with Shift.
void press(emu::machine& m, const typed_key& k) {
    static const emu::key shift = *key_from_name("shift");  // the key table's left Shift
    const emu::picoseconds now = m.now(), up = now + key_hold;
    constexpr emu::picoseconds a_little{1'000'000};  // 1 us: Shift goes down first
    if (k.shift) m.schedule_key(now, shift, true);
    m.schedule_key(k.shift ? now + a_little : now, k.key, true);
    m.schedule_key(up, k.key, false);
    if (k.shift) m.schedule_key(up + a_little, shift, false);
}

class terminal_session {
public:
    terminal_session(const options& o, const monitor::font& glyphs)
        : o_(o),
          tty_(STDIN_FILENO),
          choice_(choose_terminal(o, environ)),
          writer_(STDOUT_FILENO, o.baud),
          glyphs_(glyphs),
          frame_gap_(std::chrono::nanoseconds(1'000'000'000 / o.terminal_fps)) {}

    void start() {
        catch_terminal_signals();
        tty_.make_raw();
        if (tty_.is_terminal() && isatty(STDOUT_FILENO)) {
            const terminal_answers a = ask_terminal(STDIN_FILENO, STDOUT_FILENO, answer_wait);
            if (a.answered) {
                choice_.synchronized = a.synchronized;
                if (o_.graphics == terminal_graphics::automatic && a.sixel &&
                    choice_.graphics == pixel_graphics::symbols)
                    choice_.graphics = pixel_graphics::sixel;
            }
            typed_ahead_ = a.other_bytes;
        }
        const terminal_size size = size_of_terminal(STDOUT_FILENO);
        log_.note("size", {}, size.columns, size.rows);
        log_.note("pixels", {}, size.pixel_width, size.pixel_height);
        log_.note(choice_.graphics == pixel_graphics::symbols ? "symbols" : "images", {});
        view_.emplace(choice_, size, glyphs_);
        enter();
    }

    // One frame: wait until it is due, take the terminal's signals and keys, send it if the
    // last one has been written.
    bool on_frame(const emu::frame& f) {
        pace_.wait_until(f.retrace_ps);
        if (stop_signal() == SIGHUP) writer_.hang_up();
        if (writer_.failure() != 0) return lost(std::strerror(writer_.failure()));
        if (take_suspend()) suspend();
        if (take_continue()) back_again();
        if (take_resize()) view_->resize(size_of_terminal(STDOUT_FILENO));
        if (!take_keys()) return false;
        const wall::time_point now = wall::now();
        if (writer_.idle() && now >= next_send_) {
            std::string bytes = view_->frame(f);
            if (!bytes.empty()) {
                log_.note("frame", f.retrace_ps, long(bytes.size()));
                writer_.send(std::move(bytes));
                ++sent_;
            }
            next_send_ = now + frame_gap_;
        } else {
            log_.note("dropped", f.retrace_ps);
            ++dropped_;
        }
        return true;
    }

    // After the run: the terminal back as it was; the page left on it when it is up.
    int finish(int status) {
        log_.note("end", emu::the_machine().now(), sent_, dropped_);
        if (stop_signal() == SIGHUP || !why_lost_.empty()) {
            writer_.hang_up();  // the caller is gone: nothing more is written
            forget_write_on_abrupt_end();
            tty_.restore();
            if (!why_lost_.empty()) {
                print_error_linef("lost the terminal (%s)", why_lost_.c_str());
                return stop_signal() ? status : 1;
            }
            return status;
        }
        std::string last = leave_screen;
        if (o_.console == console_mode::screen && page_is_up())
            last += page_left_behind(choice_.charset, size_of_terminal(STDOUT_FILENO).columns);
        writer_.write_now(last);
        forget_write_on_abrupt_end();  // only now: a second signal may come in the meantime
        tty_.restore();
        if (writer_.failure() != 0 && status == 0) {
            print_error_linef("lost the terminal (%s)", std::strerror(writer_.failure()));
            return 1;
        }
        return status;
    }

private:
    bool lost(const std::string& why) {
        why_lost_ = why;
        return false;
    }

    // Ctrl+Z or SIGTSTP: the terminal given back while stopped, and taken again after.
    void suspend() {
        writer_.write_now(leave_screen);
        forget_write_on_abrupt_end();
        tty_.restore();
        std::raise(SIGSTOP);  // a stop that also holds in an orphaned process group
        take_continue();
        back_again();
    }

    void back_again() {
        tty_.make_raw();
        enter();
        view_->forget();
    }

    void enter() {
        writer_.write_now(enter_screen);
        write_on_abrupt_end(STDOUT_FILENO, leave_screen_at_once);
    }

    // Reads what the terminal sent; false when it has gone.
    bool take_keys() {
        emu::machine& m = emu::the_machine();
        if (!typed_ahead_.empty()) {
            for (const typed_key& k : keys_.feed(typed_ahead_, wall::now())) hand_over(m, k);
            typed_ahead_.clear();
        }
        for (;;) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (input_done_ || poll(&p, 1, 0) <= 0) break;
            char bytes[256];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A terminal that reads nothing more has hung up; a pipe has just ended.
                if (tty_.is_terminal()) return lost(n < 0 ? std::strerror(errno) : "end of input");
                input_done_ = true;
                break;
            }
            for (const typed_key& k :
                 keys_.feed(std::string_view(bytes, std::size_t(n)), wall::now()))
                hand_over(m, k);
        }
        for (const typed_key& k : keys_.tick(wall::now())) hand_over(m, k);
        switch (keys_.take_ask()) {
            case terminal_ask::interrupt:
                std::raise(SIGINT);  // as the terminal's own Ctrl+C would: status 130
                break;
            case terminal_ask::suspend:
                suspend();
                break;
            case terminal_ask::none:
                break;
        }
        return true;
    }

    void hand_over(emu::machine& m, const typed_key& k) {
        log_.note("key", m.now());
        press(m, k);
    }

    const options& o_;
    terminal_tty tty_;
    terminal_choice choice_;
    terminal_writer writer_;
    const monitor::font& glyphs_;
    std::optional<terminal_view> view_;
    std::string typed_ahead_;  // keys that came while the terminal was being asked
    terminal_keys keys_;
    pacer pace_;
    const terminal_log log_;
    wall::duration frame_gap_;
    wall::time_point next_send_{};
    long sent_ = 0, dropped_ = 0;
    bool input_done_ = false;
    std::string why_lost_;
};

}  // namespace

int run_terminal(const options& o, const monitor::font& glyphs, capture& out) {
    terminal_session session(o, glyphs);
    session.start();
    const run_result run = run_intro(o, run_kind::windowed, out,
                                     [&](const emu::frame& f) { return session.on_frame(f); });
    return session.finish(run.status);
}

}  // namespace host
