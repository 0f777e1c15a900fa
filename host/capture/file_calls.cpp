#include "host/capture/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace host {

namespace {

const file_calls system_calls = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::write,
    ::read,
    ::lseek,
    ::fsync,
    ::fchmod,
    ::linkat,
    ::rename,
    ::unlink,
    ::close,
};

// Read by the threads that write files; swapped only by tests, between runs.
std::atomic<const file_calls*> current{&system_calls};

}  // namespace

const file_calls& system_file_calls() { return system_calls; }

void use_file_calls(const file_calls* calls) { current = calls ? calls : &system_calls; }

const file_calls& current_file_calls() { return *current.load(); }

}  // namespace host
