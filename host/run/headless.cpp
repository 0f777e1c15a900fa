#include "host/run/headless.h"

#include "host/run/page_echo.h"
#include "host/run/run_setup.h"
#include "platform/emulated/timing.h"

namespace host {

int run_headless(const options& o, capture& out) {
    const run_result run = run_intro(o, /*scripted=*/true, out);
    if (run.stopped) return run.status;
    if (o.page_echo && console_target_for(o.console) == emu::console_target::screen)
        echo_page_to_terminal();
    // DOS is back, the page stays on the monitor: show it for as long as a screenshot
    // still asks, then a frame more so that the last one completes.
    emu::machine& m = emu::the_machine();
    const emu::picoseconds wanted = out.last_requested_time();
    constexpr emu::picoseconds a_frame_more = 20 * emu::timing::ps_per_ms;
    static_assert(a_frame_more > emu::timing::mode_13h.frame_period());
    if (wanted > m.now() && !idle_until(wanted + a_frame_more)) return 0;
    if (o.until && o.until->kind == time_spec::time && o.until->value > m.now() &&
        !idle_until(o.until->value))
        return 0;
    return run.status;
}

}  // namespace host
