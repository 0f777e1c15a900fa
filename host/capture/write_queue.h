// A thread of its own for writing outputs, fed through a bounded queue: the thread that
// paces the picture hands work over and goes on, so a slow disk delays the writing, not
// the display. Only when `limit` pieces of work are waiting does post() wait for room:
// dropping frames would make a recording depend on the disk's speed, and a run's outputs
// are the same whatever the machine (a headless run waits there as it would for the
// writing anyway).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace host {

class write_queue {
public:
    explicit write_queue(std::size_t limit);
    ~write_queue();  // does what is queued, then ends the thread
    write_queue(const write_queue&) = delete;
    write_queue& operator=(const write_queue&) = delete;

    // Queues `work` for the writer thread, in order.
    void post(std::function<void()> work);
    // Returns once everything posted before has been done.
    void drain();

private:
    void run();

    const std::size_t limit_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> waiting_;
    bool busy_ = false;  // the thread is doing a piece of work
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace host
