/*
 * Writes terminal output on a worker thread, one job at a time. send() fills a single slot and
 * wakes loop(), which takes the job out and writes it with the lock released. busy_ stays set from
 * send() until that job ends, and wait_idle() sleeps until it clears. The destructor sets quit_
 * and joins the thread.
 */
#include "host/terminal/terminal_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace host {

namespace {
using clock = std::chrono::steady_clock;
}  // namespace

// 9600 baud gives 960 bytes a second; 0 turns pacing off.
terminal_writer::terminal_writer(int fd, long baud)
    : fd_(fd),
      bytes_per_second_(baud > 0 ? double(baud) / 10.0 : 0.0),
      thread_([this] { loop(); }) {}

terminal_writer::~terminal_writer() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void terminal_writer::send(std::string bytes) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The slot is overwritten, so a job not yet taken would be lost.
        job_ = std::move(bytes);
        has_job_ = true;
        busy_ = true;
    }
    wake_.notify_all();
}

void terminal_writer::wait_idle() {
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return !has_job_ && !busy_; });
}

void terminal_writer::write_now(std::string_view bytes) {
    wait_idle();
    send(std::string(bytes));
    wait_idle();
}

void terminal_writer::loop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return has_job_ || quit_; });
        if (!has_job_) return;  // quit, and nothing left
        std::string job = std::move(job_);
        has_job_ = false;
        hold.unlock();
        // After a hang-up or a failure, jobs are still taken but dropped, so that waiters wake.
        if (!hung_up_ && failure_ == 0) write_paced(job);
        hold.lock();
        busy_ = false;
        done_.notify_all();
    }
}

// At 9600 baud a slice is 960 / 200, rounded down to 4 bytes; at 300 baud the minimum of one byte
// applies.
void terminal_writer::write_paced(const std::string& bytes) {
    // A modem sends a byte every 10 / baud seconds; bytes go in slices of 5 ms of line time.
    const std::size_t slice = bytes_per_second_ > 0
                                  ? std::max<std::size_t>(1, std::size_t(bytes_per_second_ / 200))
                                  : bytes.size();
    clock::time_point due = clock::now();
    for (std::size_t at = 0; at < bytes.size();) {
        if (hung_up_) return;
        if (bytes_per_second_ > 0) std::this_thread::sleep_until(due);
        const std::size_t want = std::min(slice, bytes.size() - at);
        const ssize_t n = ::write(fd_, bytes.data() + at, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure_ = errno;
            return;
        }
        at += std::size_t(n);
        written_ += n;
        // The due time advances from its own last value, not from now, so one late wake-up does
        // not slow the whole line.
        if (bytes_per_second_ > 0)
            due += std::chrono::duration_cast<clock::duration>(
                std::chrono::duration<double>(double(n) / bytes_per_second_));
    }
}

}  // namespace host
