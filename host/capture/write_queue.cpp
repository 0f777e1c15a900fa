/*
 * Runs posted work in order on one thread; a single condition variable serves posters, drain and
 * the worker, hence notify_all throughout.
 */
#include "host/capture/write_queue.h"

namespace host {

// A limit of 0 becomes 1, since post would otherwise wait forever for room.
write_queue::write_queue(std::size_t limit) : limit_(limit ? limit : 1) {
    thread_ = std::thread([this] { run(); });
}

write_queue::~write_queue() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void write_queue::post(std::function<void()> work) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return waiting_.size() < limit_; });
    waiting_.push_back(std::move(work));
    hold.unlock();
    changed_.notify_all();
}

void write_queue::drain() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return waiting_.empty() && !busy_; });
}

void write_queue::run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [&] { return !waiting_.empty() || ending_; });
        if (waiting_.empty()) return;  // ending, with nothing left to do
        std::function<void()> work = std::move(waiting_.front());
        waiting_.pop_front();
        // Set under the same lock as the pop, so drain never sees an empty queue while work is
        // still in hand.
        busy_ = true;
        hold.unlock();
        changed_.notify_all();  // room for the next post
        work();
        hold.lock();
        busy_ = false;
        changed_.notify_all();  // for drain()
    }
}

}  // namespace host
