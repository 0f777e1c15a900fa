// A file layer that fails on purpose: while a faulty_files lives, the output layer's system
// calls (host/capture/file_calls.h) are the real ones, except that the n-th call that can
// fail does fail. A write picked to fail first writes half of what it was given, as a
// filling disk does, and the following write fails.
//
// every_fault() runs an output once for each such call it makes, the way a test of a
// database's journal fails each write in turn.
#pragma once

#include <functional>
#include <string>

namespace host_test {

class faulty_files {
public:
    // Calls that can fail are counted from 0: open, write, fsync, fchmod, linkat, rename,
    // close. `fail_at` < 0 fails nothing (and only counts). Without `unnamed`, the file
    // system cannot make unnamed files (O_TMPFILE fails with EOPNOTSUPP, not counted).
    faulty_files(int fail_at, int error, bool unnamed = true);
    ~faulty_files();
    faulty_files(const faulty_files&) = delete;
    faulty_files& operator=(const faulty_files&) = delete;

    int calls() const;   // calls that could have failed, so far
    bool fired() const;  // the chosen call came and failed
    std::string failed_call() const;
};

// Runs `output` once with nothing failing and then once for each call it made, that call
// failing with `error`, each run after `prepare`; `check(call, result)` sees each faulty
// run, `result` being the error the output reported ("" if it claimed success). Returns
// how many calls the output makes.
int every_fault(
    int error, bool unnamed, const std::function<void()>& prepare,
    const std::function<std::string()>& output,
    const std::function<void(const std::string& call, const std::string& result)>& check);

}  // namespace host_test
