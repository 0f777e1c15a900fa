#include "host/run/run_setup.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "host/error_line.h"
#include "host/keys/key_schedule.h"
#include "host/run/standard_output.h"
#include "intro/intro.h"
#include "platform/emulated/timing.h"

namespace host {

namespace {

using emu::picoseconds;
namespace timing = emu::timing;

// How the current run ended; set where it is stopped, on the machine's thread.
std::atomic<run_end> ended{run_end::program_returned};

void stop_for(emu::host_controls& m, run_end why) {
    ended = why;
    m.request_stop();
}

// How often a run without frames looks at the signals and at whether it is done: a
// display frame's time.
constexpr picoseconds look_period = timing::mode_03h.frame_period();

// Where the program is: in the graphics mode it waits for a keystroke, and it never takes
// one from the buffer, so with none there and the keyboard idle it stays there for ever;
// on the page it waits for port 60h to read Esc. The page counts as up once a frame's time
// has passed since the program last printed (it prints the page at once, then waits).
enum class program_place { moving_on, stuck_in_graphics, on_the_page };

program_place where(const emu::machine_view& m) {
    if (m.video_mode() == pc::mode_text_80x25)
        return m.last_console_write() >= picoseconds{} &&
                       m.now() - m.last_console_write() >= look_period
                   ? program_place::on_the_page
                   : program_place::moving_on;
    return m.keystrokes_waiting() == 0 && m.keyboard_idle() ? program_place::stuck_in_graphics
                                                            : program_place::moving_on;
}

// A headless run ends when everything it writes is written and the program is where only a
// key would move it on. Frames and recordings are never done: they end with the program
// or at --until, unless the program can no longer end (no Esc left for the page, or no key
// for the graphics) and there is no --until.
bool nothing_more_to_come(const emu::machine_view& m, const capture& out, bool until_given) {
    const program_place s = where(m);
    if (s == program_place::moving_on) return false;
    if (out.complete()) return true;
    if (!out.open_ended() || until_given) return false;
    const bool never_ends = s == program_place::stuck_in_graphics ||
                            (m.keyboard_idle() && m.keyboard_port() != emu::key_esc.code);
    if (never_ends)
        print_error_line("no key is left that could end the intro; the run stops at " +
                         to_string(time_spec::at_time(m.now())));
    return never_ends;
}

// Looks, a frame's time apart, whether the run should stop: --until, a signal, and (for a
// headless run) whether it is done. The machine has one deadline; this keeps it.
class watch {
public:
    watch(emu::machine& m, const capture& out, picoseconds until, bool until_done, bool until_given)
        : m_(m), out_(out), until_(until), until_done_(until_done), until_given_(until_given) {}
    ~watch() { m_.set_deadline(picoseconds::max(), {}); }
    // The program has returned: what is left has an end of its own (show_what_is_left),
    // and where the program was says nothing any more.
    void program_returned() { returned_ = true; }
    void arm() {
        const picoseconds next = (m_.now() / look_period + 1) * look_period;
        m_.set_deadline(next < until_ ? next : until_, [this] { look(); });
    }

private:
    void look() {
        if (stop_signal() != 0)
            stop_for(m_, run_end::signal);
        else if (m_.now() >= until_)
            stop_for(m_, run_end::until);
        else if (out_.failed())
            stop_for(m_, run_end::output_failed);
        else if (until_done_ && !returned_ && nothing_more_to_come(m_, out_, until_given_))
            stop_for(m_, run_end::program_returned);  // it ended as far as it can
        else
            arm();
    }
    emu::machine& m_;
    const capture& out_;
    picoseconds until_;
    bool until_done_, until_given_;
    bool returned_ = false;
};

// After the program has returned: DOS is back and the page stays on the monitor. A
// headless run shows it for as long as a screenshot still asks (and a frame more, so that
// the last one completes) or --until has not come. False when that was stopped.
bool show_what_is_left(const options& o, const capture& out) {
    emu::machine& m = emu::the_machine();
    picoseconds to = m.now();
    const picoseconds wanted = out.last_requested_time();
    constexpr picoseconds a_frame_more = std::chrono::milliseconds(20);
    static_assert(a_frame_more > timing::mode_13h.frame_period());
    if (wanted > to) to = wanted + a_frame_more;
    if (const picoseconds* until = o.until ? o.until->time() : nullptr; until && *until > to)
        to = *until;
    return to <= m.now() || m.idle_until(to);
}

}  // namespace

run_result run_intro(const options& o, run_kind kind, capture& out, const frame_hook& hook) {
    emu::machine& m = emu::the_machine();
    m.reset();
    m.set_console(o.console);
    m.set_stdout_sink(write_stdout);
    const bool headless = kind == run_kind::headless;
    if (headless || o.keys_given) schedule_keys(m, o.keys);
    ended = run_end::program_returned;
    catch_stop_signals();

    const std::int64_t* until_frame = o.until ? o.until->frame() : nullptr;
    const picoseconds* until_time = o.until ? o.until->time() : nullptr;
    const picoseconds until = until_time ? *until_time : picoseconds::max();
    watch looks(m, out, until, headless, o.until.has_value());
    looks.arm();
    if (out.wanted() || until_frame || hook) {
        const std::uint64_t last = until_frame ? std::uint64_t(*until_frame) : ~std::uint64_t(0);
        m.set_frame_sink([&out, hook, &m, last](const emu::frame& f) {
            // A frame completed after the signal is not the user's: nothing of it is kept.
            if (stop_signal() != 0) return stop_for(m, run_end::signal);
            out.on_frame(f);
            if (out.failed()) return stop_for(m, run_end::output_failed);
            if (hook && !hook(f)) return stop_for(m, run_end::window_closed);
            if (f.number >= last) return stop_for(m, run_end::until);
        });
    }
    const std::optional<int> status = m.run(intro::main);
    looks.program_returned();
    const bool idled = !status || !headless || show_what_is_left(o, out);
    const int signal = stop_signal();
    if (status && (idled || !signal)) return {*status, false};
    return {signal ? 128 + signal : 0, true};
}

run_end how_run_ended() { return ended; }

bool page_is_up() {
    const emu::machine& m = emu::the_machine();
    return m.video_mode() == pc::mode_text_80x25 && m.last_console_write() >= emu::picoseconds{};
}

}  // namespace host
