#include "host/run/headless.h"

#include "host/run/page_echo.h"
#include "host/run/run_setup.h"
#include "intro/intro.h"
#include "platform/emulated/timing.h"

namespace host {

int run_headless(const options& o, capture& out) {
    prepare_machine(o, /*scripted=*/true, out, [&out] { end_run(out, 0); });
    const int status = intro::main();
    if (o.page_echo && console_target_for(o.console) == emu::console_target::screen)
        echo_page_to_terminal();
    // DOS is back, the page stays on the monitor: show it for as long as a screenshot
    // still asks, then a frame more so that the last one completes.
    emu::machine& m = emu::the_machine();
    const emu::picoseconds wanted = out.last_requested_time();
    if (wanted > m.now()) m.idle_until(wanted + 20 * emu::timing::ps_per_ms);
    if (o.until && o.until->kind == time_spec::time && o.until->value > m.now())
        m.idle_until(o.until->value);
    return status;
}

}  // namespace host
