/*
 * Turns the way a run ended into the lines its user reads and an exit status, and ends the process
 * where the run cannot return. report_run only builds its result from a finished capture's outcome
 * and prints nothing. The two functions that do not return finish the capture first, because the
 * report needs that outcome, then write the lines, flush and end the process.
 */
#include "host/run/run_end.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "host/error_line.h"
#include "host/run/standard_output.h"
#include "platform/emulated/timing.h"

namespace host {

namespace {

std::string signal_name(int signal) {
    // Null for a number without an abbreviation, such as a real-time signal; SIGINT gives "INT".
    const char* abbrev = sigabbrev_np(signal);
    return abbrev ? std::string("SIG") + abbrev : "a signal";
}

std::string seconds(emu::picoseconds t) {
    char text[32];
    // Both counts become double before the division, so the fraction survives: one and a half
    // seconds gives "1.50 s".
    std::snprintf(text, sizeof text, "%.2f s",
                  double(t.count()) / double(emu::timing::second.count()));
    return text;
}

std::string why(run_end how, int signal, emu::picoseconds end, const std::string& lost_why) {
    const std::string at = " at " + seconds(end);
    switch (how) {
        case run_end::program_returned:
        case run_end::until:
            return "the run ended" + at;
        case run_end::window_closed:
            return "the window was closed" + at;
        case run_end::signal:
            return "stopped by " + signal_name(signal) + at;
        case run_end::output_failed:
            return "stopped" + at + " by the error above";
        case run_end::display_lost:
            return "lost the display (" +
                   (lost_why.empty() ? "the connection to the X server broke" : lost_why) + ")" +
                   at;
    }
    return "the run ended" + at;
}

}  // namespace

run_report report_run(const capture::outcome& out, run_end how, emu::picoseconds end,
                      int program_status, const std::string& display_reason) {
    run_report r;
    // These come first: the output_failed wording below points to "the error above".
    for (const std::string& e : out.errors) r.lines += std::string(error_prefix) + e + "\n";
    std::string not_made;
    for (const std::string& o : out.not_made) not_made += (not_made.empty() ? "" : ", ") + o;
    // A failed output stops the run, and with it every other output: a recording ends
    // there too, which the user is told.
    if (!not_made.empty() || how == run_end::display_lost || how == run_end::output_failed) {
        r.lines += std::string(error_prefix) + why(how, stop_signal(), end, display_reason);
        if (!not_made.empty()) r.lines += "; not made: " + not_made;
        r.lines += "\n";
    }
    // The order decides: a signal outranks a failed output, and a failed output replaces only a
    // zero program status (0 becomes 1, 3 stays 3).
    if (how == run_end::signal)
        r.status = 128 + stop_signal();
    else if (how == run_end::display_lost)
        r.status = 1;
    else if (!out.ok())
        r.status = program_status != 0 ? program_status : 1;
    else
        r.status = program_status;
    return r;
}

void end_on_lost_display(capture& out, emu::picoseconds end, const std::string& reason) {
    const run_report r = report_run(out.finish(end), run_end::display_lost, end, 0, reason);
    std::fputs(r.lines.c_str(), stderr);
    // _exit() does not flush stdio, so text still buffered would be lost.
    flush_stdout();
    std::fflush(stderr);
    ::_exit(r.status);
}

void end_stopped_run(capture& out, int signal) {
    // Taken once, so the outputs and the report name the same moment.
    const emu::picoseconds end = out.shown_until();
    const run_report r = report_run(out.finish(end), run_end::signal, end, 128 + signal);
    std::fputs(r.lines.c_str(), stderr);
    flush_stdout();
    end_by_signal(signal);
}

}  // namespace host
