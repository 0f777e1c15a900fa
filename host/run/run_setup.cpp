#include "host/run/run_setup.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "host/run/standard_output.h"
#include "intro/intro.h"

namespace host {

namespace {
// Set by SIGINT or SIGTERM; the run stops at the next frame, so that a recording is
// finished rather than cut off.
std::atomic<bool> stop_requested{false};
extern "C" void request_stop(int) { stop_requested = true; }

void schedule_keys(emu::machine& m, const std::vector<key_press>& keys) {
    for (const key_press& k : keys) {
        if (k.when.kind == time_spec::time) {
            m.schedule_key(k.when.value, k.key, true);
            m.schedule_key(k.when.value + k.hold_ps, k.key, false);
        } else {
            m.schedule_key_at_frame(std::uint64_t(k.when.value), k.key, k.hold_ps);
        }
    }
}
}  // namespace

emu::console_target console_target_for(console_mode mode) {
    switch (mode) {
        case console_mode::screen:
            return emu::console_target::screen;
        case console_mode::redirected:
            return emu::console_target::redirected;
        case console_mode::automatic:
            break;
    }
    return isatty(STDOUT_FILENO) ? emu::console_target::screen : emu::console_target::redirected;
}

run_result run_intro(const options& o, bool scripted, capture& out, const frame_hook& hook) {
    emu::machine& m = emu::the_machine();
    m.reset();
    m.set_console(console_target_for(o.console));
    m.set_stdout_sink(write_stdout);
    if (scripted) schedule_keys(m, o.keys);
    const bool until_frame = o.until && o.until->kind == time_spec::frame;
    if (o.until && !until_frame) m.set_deadline(o.until->value, [&m] { m.request_stop(); });
    if (out.wanted() || until_frame) {
        std::signal(SIGINT, request_stop);
        std::signal(SIGTERM, request_stop);
    }
    if (out.wanted() || until_frame || hook) {
        const std::uint64_t last = until_frame ? std::uint64_t(o.until->value) : ~std::uint64_t(0);
        m.set_frame_sink([&out, hook, &m, last](const emu::frame& f) {
            out.on_frame(f);
            const bool go_on = !hook || hook(f);
            if (!go_on || f.number >= last || stop_requested) m.request_stop();
        });
    }
    const std::optional<int> status = m.run(intro::main);
    return {status.value_or(0), !status};
}

bool idle_until(emu::picoseconds at) { return emu::the_machine().idle_until(at); }

}  // namespace host
