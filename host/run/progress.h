// What a recording run tells its user on a terminal: while it records, one line on
// standard error, written over a few times a second (how far the run is, against --until
// when given; how large the recording has grown; how fast against real time); at the end,
// a line for each file the run wrote, with its size (a recording's with its length, and
// how the run ended when a signal ended it). Only when standard error is a terminal and
// --quiet is not given: elsewhere standard error carries errors alone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "host/capture/capture.h"
#include "host/cli/options.h"
#include "host/run/run_end.h"

namespace host {

// Whether a run with `o` shows the progress line and the closing lines.
bool shows_progress(const options& o);

// The progress line, drawn by a thread of its own from what `out` says of itself, while
// the object lives and until stop().
class progress_line {
public:
    // Shown only when `wanted` and shows_progress(o).
    progress_line(const options& o, const capture& out, bool wanted = true);
    ~progress_line();
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;

    // Ends the line and clears it, so that what comes next starts the line afresh.
    void stop();

private:
    void draw(std::chrono::steady_clock::time_point started);

    const options& o_;
    const capture& out_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool drawn_ = false;
    std::thread thread_;
};

// Stops the progress line that is showing, if one is: before something else is written
// to the terminal (the page, after the run).
void end_progress_line();

// The line the progress thread draws: `shown` of the run, `until` the end when known,
// `bytes` so far, `speed` the emulated time against the wall clock's.
std::string progress_text(const std::string& path, double shown_s, const std::string& until,
                          std::uint64_t bytes, double speed);

// The closing lines of a run that ended `how`, each ending in a newline.
std::string closing_lines(const capture::outcome& out, run_end how, int signal);

// "512 B", "41.3 kB", "8.1 MB", "1.24 GB".
std::string size_text(std::uint64_t bytes);

}  // namespace host
