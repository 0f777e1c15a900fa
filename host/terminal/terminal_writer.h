// Bytes to the terminal on a thread of their own, so that a slow terminal or link holds up
// only the writing, never the emulated PC: the run hands a frame over only when the last one
// is written, and drops frames meanwhile. With a baud rate the bytes leave as a modem of that
// many bits a second would send them (ten bits a byte: start, eight data, stop).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace host {

class terminal_writer {
public:
    terminal_writer(int fd, long baud);  // baud 0: as fast as the terminal takes them
    ~terminal_writer();                  // finishes what it was given, unless hung up
    terminal_writer(const terminal_writer&) = delete;
    terminal_writer& operator=(const terminal_writer&) = delete;

    // Whether everything handed over has been written (or can no longer be).
    bool idle() const { return !busy_; }
    // Hands `bytes` over; call only when idle().
    void send(std::string bytes);
    // Waits until idle, then writes `bytes` and waits for them too.
    void write_now(std::string_view bytes);
    void wait_idle();

    // The terminal went away (EIO, EPIPE, end of file): errno of the failed write, or 0.
    int failure() const { return failure_; }
    // From now on nothing more is written (the caller hung up).
    void hang_up() { hung_up_ = true; }

    long bytes_written() const { return written_; }

private:
    void loop();
    void write_paced(const std::string& bytes);

    int fd_;
    double bytes_per_second_;
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::string job_;
    bool has_job_ = false, quit_ = false;
    std::atomic<bool> busy_{false}, hung_up_{false};
    std::atomic<int> failure_{0};
    std::atomic<long> written_{0};
    std::thread thread_;
};

}  // namespace host
