/*
 * Puts a table of file calls between the output layer and the system that can make one chosen call
 * fail. A faulty_files object fills in the shared plan and installs the table; the calls that can
 * fail then take numbers from the plan until one matches and fails. There is one plan for the
 * process, guarded by its lock, so two such objects must not live at the same time. every_fault()
 * first counts the calls of a clean run and then repeats the run, failing the next call in order
 * each time.
 */
#include "tests/host/capture/faulty_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "host/capture/file_calls.h"

namespace host_test {

namespace {

// The calls are plain function pointers, so their plan lives here; the writer thread of
// a capture makes them too.
struct plan {
    std::mutex lock;
    int fail_at = -1;
    int error = 0;
    int count = 0;
    bool fired = false;
    bool fail_next_write = false;
    bool unnamed = true;
    const char* failed = "";
};
plan the_plan;

// True when this call is the one to fail (errno is then set).
bool fails(const char* name) {
    std::lock_guard<std::mutex> hold(the_plan.lock);
    // Counting stops at the failure: with fail_at 2, calls 0 and 1 pass, 2 fails and the count
    // stays at 3. Later cleanup by the output is not failed again through here.
    if (the_plan.fired) return false;
    const int n = the_plan.count++;
    if (n != the_plan.fail_at) return false;
    the_plan.fired = true;
    the_plan.failed = name;
    errno = the_plan.error;
    return true;
}

const host::file_calls& real() { return host::system_file_calls(); }

ssize_t faulty_write(int fd, const void* data, size_t size) {
    {
        // The inner scope releases the lock before fails() takes it again; the mutex is not
        // recursive.
        std::lock_guard<std::mutex> hold(the_plan.lock);
        if (the_plan.fail_next_write) {
            the_plan.fail_next_write = false;
            errno = the_plan.error;
            return -1;
        }
    }
    // Halving needs two bytes or more: 5 bytes write 2, while a single byte would write 0, so it
    // fails outright below. The write that follows a short one fails without being counted.
    if (size > 1 && fails("write (short)")) {
        std::lock_guard<std::mutex> hold(the_plan.lock);
        the_plan.fail_next_write = true;
        return real().write(fd, data, size / 2);
    }
    if (size <= 1 && fails("write")) return -1;
    return real().write(fd, data, size);
}

const host::file_calls faulty = {
    [](const char* path, int flags, mode_t mode) {
        // O_TMPFILE is made of several bits, one of them O_DIRECTORY, so the whole value is
        // compared.
        if ((flags & O_TMPFILE) == O_TMPFILE && !the_plan.unnamed) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return fails("open") ? -1 : real().open(path, flags, mode);
    },
    faulty_write,
    [](int fd, void* data, size_t size) { return real().read(fd, data, size); },
    [](int fd, off_t at, int whence) { return real().lseek(fd, at, whence); },
    [](int fd) { return fails("fsync") ? -1 : real().fsync(fd); },
    [](int fd, mode_t mode) { return fails("fchmod") ? -1 : real().fchmod(fd, mode); },
    [](int from_dir, const char* from, int to_dir, const char* to, int flags) {
        return fails("linkat") ? -1 : real().linkat(from_dir, from, to_dir, to, flags);
    },
    [](const char* from, const char* to) { return fails("rename") ? -1 : real().rename(from, to); },
    [](const char* path) { return real().unlink(path); },
    [](int fd) {
        // A failing close still closes, as close(2) does.
        const bool fail = fails("close");
        const int r = real().close(fd);
        if (fail) return -1;
        return r;
    },
};

}  // namespace

faulty_files::faulty_files(int fail_at, int error, bool unnamed) {
    std::lock_guard<std::mutex> hold(the_plan.lock);
    the_plan.fail_at = fail_at;
    the_plan.error = error;
    the_plan.count = 0;
    the_plan.fired = false;
    the_plan.fail_next_write = false;
    the_plan.failed = "";
    the_plan.unnamed = unnamed;
    host::use_file_calls(&faulty);
}

faulty_files::~faulty_files() { host::use_file_calls(nullptr); }

int faulty_files::calls() const {
    std::lock_guard<std::mutex> hold(the_plan.lock);
    return the_plan.count;
}

bool faulty_files::fired() const {
    std::lock_guard<std::mutex> hold(the_plan.lock);
    return the_plan.fired;
}

std::string faulty_files::failed_call() const {
    std::lock_guard<std::mutex> hold(the_plan.lock);
    return the_plan.failed;
}

int every_fault(int error, bool unnamed, const std::function<void()>& prepare,
                const std::function<std::string()>& output,
                const std::function<void(const std::string&, const std::string&)>& check) {
    int total = 0;
    prepare();
    {
        const faulty_files counting(-1, error, unnamed);
        const std::string clean = output();
        EXPECT_EQ(clean, "") << "fails with nothing injected";
        total = counting.calls();
    }
    // Relies on the output making the same calls in the same order as the clean run, so that a
    // number names the same call.
    for (int n = 0; n < total; ++n) {
        std::string result, call;
        prepare();
        {
            const faulty_files faults(n, error, unnamed);
            result = output();
            call = faults.failed_call() + " #" + std::to_string(n);
            // Outputs that fail stop making calls; the chosen one must have come.
            EXPECT_TRUE(faults.fired()) << call;
        }
        // The faults are gone by now, so the check looks at the files with the real calls back in
        // place.
        check(call, result);
    }
    return total;
}

}  // namespace host_test
