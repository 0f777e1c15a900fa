/*
 * Keeps one line on standard error up to date while a recording is made, and words the summary of
 * the files written. The constructor starts a thread that redraws the line four times a second
 * from the capture's counters; stop() ends that thread and wipes the line. The pointer to the
 * current line, guarded by showing_lock, lets end_progress_line() stop it from code that has no
 * access to the object.
 */
#include "host/run/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <system_error>

#include "platform/emulated/timing.h"

namespace host {

namespace {

using clock = std::chrono::steady_clock;
constexpr auto redraw_period = std::chrono::milliseconds(250);

double seconds_of(emu::picoseconds t) {
    return double(t.count()) / double(emu::timing::second.count());
}

std::string printed(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The terminal's width, so that the line never wraps (a wrapped line cannot be redrawn).
std::size_t terminal_columns() {
    winsize size{};
    // A width of 1 is refused as well as 0, since draw() keeps one column free and would have none
    // left for text.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col;
    return 80;
}

std::string ended_by(run_end how, int signal) {
    if (how != run_end::signal) return {};
    switch (signal) {
        case SIGINT:
            return ", ended by Ctrl+C";
        case SIGTERM:
            return ", ended by SIGTERM";
        case SIGHUP:
            return ", ended by SIGHUP";
    }
    return ", ended by a signal";
}

// The line that is showing, for end_progress_line: there is at most one.
std::mutex showing_lock;
progress_line* showing = nullptr;

}  // namespace

void end_progress_line() {
    std::lock_guard<std::mutex> hold(showing_lock);
    if (showing) showing->stop();
}

bool shows_progress(const options& o) {
    return !o.quiet && !o.record_path.empty() && ::isatty(STDERR_FILENO) == 1;
}

// Units are decimal: 999 gives "999 B", 1500 gives "1.5 kB" and 2500000 gives "2.5 MB".
std::string size_text(std::uint64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + " B";
    if (bytes < 1000'000) return printed("%.1f kB", double(bytes) / 1e3);
    if (bytes < 1000'000'000) return printed("%.1f MB", double(bytes) / 1e6);
    return printed("%.2f GB", double(bytes) / 1e9);
}

std::string progress_text(const std::string& path, double shown_s, const std::string& until,
                          std::uint64_t bytes, double speed) {
    std::string line = path + ": " + printed("%.1f s", shown_s);
    if (!until.empty()) line += " / " + until;
    line += ", " + size_text(bytes);
    if (speed > 0) line += ", " + printed("%.1fx real time", speed);
    return line;
}

// One line per file, for example "out: 12.5 s, 3.4 MB, ended by Ctrl+C". The signal is mentioned
// for recordings only.
std::string closing_lines(const capture::outcome& out, run_end how, int signal) {
    std::string lines;
    for (const capture::written_file& f : out.written) {
        std::string line = f.path + ": ";
        if (f.recording) line += printed("%.1f s, ", seconds_of(f.length));
        if (f.frames) line += std::to_string(f.files) + " frames, ";
        line += size_text(f.bytes);
        if (f.recording) line += ended_by(how, signal);
        lines += line + "\n";
    }
    return lines;
}

progress_line::progress_line(const options& o, const capture& out, bool wanted) : o_(o), out_(out) {
    if (!wanted || !shows_progress(o) || out.record_path().empty()) return;
    const clock::time_point started = clock::now();
    try {
        thread_ = std::thread([this, started] {
            std::unique_lock<std::mutex> hold(lock_);
            // wait_for returns the predicate's value: false after a quarter second without a stop,
            // which draws, and true once stopping_ is set, which ends the thread. The first line
            // therefore appears only after one full period.
            while (!wake_.wait_for(hold, redraw_period, [this] { return stopping_; }))
                draw(started);
        });
    } catch (const std::system_error&) {
        return;  // no thread to spare: the run goes on without the line
    }
    std::lock_guard<std::mutex> hold(showing_lock);
    showing = this;
}

void progress_line::draw(clock::time_point started) {
    const double shown_s = seconds_of(out_.recorded_until());
    const double wall_s = std::chrono::duration<double>(clock::now() - started).count();
    std::string until;
    if (o_.until) {
        const emu::picoseconds* at = o_.until->time();
        until = at ? printed("%.1f s", seconds_of(*at)) : to_string(*o_.until);
    }
    // The speed is recorded time over elapsed time: 30 s recorded in 10 s prints "3.0x real time".
    // A zero is left out of the text.
    std::string line = progress_text(out_.record_path(), shown_s, until, out_.recorded_bytes(),
                                     wall_s > 0 ? shown_s / wall_s : 0);
    line.resize(std::min(line.size(), terminal_columns() - 1));
    // Back to the line's start, the text, and the rest of the old line cleared.
    std::fputs(("\r" + line + "\x1b[K").c_str(), stderr);
    std::fflush(stderr);
    drawn_ = true;
}

progress_line::~progress_line() {
    std::lock_guard<std::mutex> hold(showing_lock);
    // Cleared under the lock, so that end_progress_line() cannot reach this object once it is
    // gone.
    if (showing == this) showing = nullptr;
    stop();
}

void progress_line::stop() {
    // Makes a second call harmless, and also a call when no thread was started.
    if (!thread_.joinable()) return;
    {
        // The thread holds lock_ while it draws or tests stopping_, so the flag cannot change
        // between its test and its wait, where the wake-up would be missed.
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Wiped only after the join, or a last redraw could put the line back.
    if (drawn_) {
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
    }
}

}  // namespace host
