// The system calls through which every output file is made (atomic_file.h), gathered in
// one table so that a test can put a failing one in their place: a full disk or an I/O
// error at any step, to see that no half-written file ever appears.
#pragma once

#include <sys/types.h>

namespace host {

struct file_calls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, size_t size);
    ssize_t (*read)(int fd, void* data, size_t size);
    off_t (*lseek)(int fd, off_t offset, int whence);
    int (*fsync)(int fd);
    int (*fchmod)(int fd, mode_t mode);
    int (*linkat)(int from_dir, const char* from, int to_dir, const char* to, int flags);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*close)(int fd);
};

// The system's own calls.
const file_calls& system_file_calls();

// The calls every output file uses from now on; nullptr puts the system's back. For tests:
// set it while no output file is open.
void use_file_calls(const file_calls* calls);
const file_calls& current_file_calls();

}  // namespace host
