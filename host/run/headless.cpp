/*
 * Runs the intro without a display and may then echo its last page; a separate check, made
 * beforehand, refuses frames or a recording when nothing in the options would end the run.
 */
#include "host/run/headless.h"

#include "host/run/page_echo.h"
#include "host/run/run_setup.h"
#include "platform/emulated/timing.h"

namespace host {

std::string headless_end_problem(const options& o) {
    if (!o.headless || o.until || (o.frames_dir.empty() && o.record_path.empty())) return {};
    for (const key_press& k : o.keys)
        if (k.key == emu::key_esc) return {};  // Esc ends the page
    const std::string what = o.record_path.empty() ? "--frames" : "--record";
    return what + " in a headless run needs an end: give --until, or an Esc in --keys";
}

int run_headless(const options& o, capture& out) {
    const run_result run = run_intro(o, run_kind::headless, out);
    // Comes after the run, because the echo reads the machine's text screen as it stands at that
    // moment.
    if (o.page_echo && o.console == console_mode::screen && page_is_up()) echo_page_to_terminal();
    return run.status;
}

}  // namespace host
