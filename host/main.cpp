// bbs-intro: the intro on the emulated PC, in a window, in a terminal or headless.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/capture/capture.h"
#include "host/cli/options.h"
#include "host/error_line.h"
#include "host/run/font_file.h"
#include "host/run/headless.h"
#include "host/run/progress.h"
#include "host/run/run_end.h"
#include "host/run/run_setup.h"
#include "host/run/standard_output.h"
#include "host/terminal/terminal_loader.h"
#include "host/window/window_loader.h"
#include "platform/emulated/machine.h"

namespace {

int fail(const std::string& message) {
    host::print_error_line(message);
    return 2;
}

// Standard output's last flush decides: a write that failed turns success into status 1.
int finished(int status) {
    if (const std::string e = host::flush_stdout(); !e.empty()) {
        fail(e);
        if (status == 0) status = 1;
    }
    return status;
}

int run(int argc, char** argv) {
    const host::parsed<host::options> parsed = host::parse_options(argc, argv);
    if (!parsed) return fail(parsed.error);
    const host::options& o = parsed.value;
    if (o.help || o.version) {
        host::write_stdout(o.help ? host::help_text() : host::version_text());
        return 0;
    }
    for (const std::string& warning : o.warnings) host::print_error_line(warning);
    if (const std::string problem = host::validate_outputs(o); !problem.empty())
        return fail(problem);
    if (const std::string problem = host::headless_end_problem(o); !problem.empty())
        return fail(problem);
    const std::string font_path =
        o.font_given ? o.font_path : host::default_font_path(host::program_dir());
    if (const std::string problem = host::refuse_outputs_over(o, font_path); !problem.empty())
        return fail(problem);
    if (o.terminal && o.headless) return fail("--terminal and --headless exclude each other");
    // Without a display, a run that is not headless plays in the terminal when it has one.
    const bool no_display = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    const bool in_terminal = o.terminal || (!o.headless && no_display && host::plays_in_terminal());

    // Text frames need the console font whenever pixels are made.
    const bool needs_pixels = (!o.headless && !in_terminal) || !o.screenshots.empty() ||
                              !o.frames_dir.empty() || !o.record_path.empty();
    std::optional<monitor::font> glyphs;
    if (needs_pixels || o.font_given) {
        monitor::font_load loaded = host::load_font(font_path);
        if (!loaded) return fail(loaded.error);
        glyphs = loaded.value;
    }

    host::capture out(o, glyphs ? &*glyphs : nullptr);
    if (!out.error().empty()) return fail(out.error());
    static const monitor::font no_glyphs{};  // the terminal shows the page as text, not pixels
    // Not over the intro drawn in the terminal.
    host::progress_line progress(o, out, /*wanted=*/!in_terminal);
    const int status = o.headless ? host::run_headless(o, out)
                       : in_terminal
                           ? host::run_terminal_module(o, glyphs ? *glyphs : no_glyphs, out)
                           : host::run_windowed_module(o, *glyphs, out);
    progress.stop();
    if (status == 2 && !o.headless) {  // no window or terminal: said so already, nothing was run
        out.abandon();
        return status;
    }
    // Stopped at --until: that is the moment (the clock may be a port access past it).
    const host::run_end how = host::how_run_ended();
    const emu::picoseconds* until = how == host::run_end::until ? o.until->time() : nullptr;
    const emu::picoseconds end = until ? *until : emu::the_machine().now();
    const host::capture::outcome outcome = out.finish(end);
    const host::run_report r = host::report_run(outcome, how, end, status);
    std::fputs(r.lines.c_str(), stderr);
    if (host::shows_progress(o))
        std::fputs(host::closing_lines(outcome, how, host::stop_signal()).c_str(), stderr);
    return r.status;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = finished(run(argc, argv));
    // Stopped by a signal: everything is written, and the process ends as the signal would
    // have ended it, so that whatever started it knows.
    if (const int signal = host::stop_signal()) host::end_by_signal(signal);
    return status;
}
