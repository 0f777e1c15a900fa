// An unnamed file is linked to its name through /proc/self/fd (linkat with
// AT_SYMLINK_FOLLOW), which needs no privilege, unlike AT_EMPTY_PATH. linkat will not
// replace a name, so replacing goes through a hidden name and rename(). Hidden names are
// short and never built from the target's, so a target name as long as the file system
// allows still works.
//
// The stream is stdio over our own write, read and seek (fopencookie): libraries that
// want a FILE* (libpng, the video muxer) get one, and every byte still goes through
// file_calls.h, where tests inject their faults, with the first system error kept.
#include "host/capture/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "host/capture/file_calls.h"

namespace host {

namespace {

std::string directory_of(const std::string& path) {  // with its slash, or "" for the cwd
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// `path` with every symbolic link in its last part followed, as open() would follow it.
bool follow_links(std::string path, std::string& out, int& error) {
    for (int hops = 0; hops < 40; ++hops) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno != EINVAL && errno != ENOENT) {
                error = errno;
                return false;
            }
            out = path;  // not a link, or nothing there yet
            return true;
        }
        if (std::size_t(n) == sizeof buffer) {
            error = ENAMETOOLONG;
            return false;
        }
        const std::string to(buffer, std::size_t(n));
        path = to[0] == '/' ? to : directory_of(path) + to;
    }
    error = ELOOP;
    return false;
}

// The hidden names in use, where a signal handler can find them: a slot is free (0),
// being filled or emptied (1), or names a file (2). A handful are ever in use at once.
struct hidden_slot {
    std::atomic<int> state{0};
    char name[PATH_MAX];
};
hidden_slot hidden_slots[16];
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// The slot now naming `name`, or -1 when all are taken (the name then goes unlisted).
int list_hidden(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < int(std::size(hidden_slots)); ++i) {
        hidden_slot& slot = hidden_slots[i];
        int free = 0;
        if (!slot.state.compare_exchange_strong(free, 1)) continue;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.state = 2;
        return i;
    }
    return -1;
}

void unlist_hidden(int slot) {
    if (slot >= 0) hidden_slots[slot].state = 0;
}

std::string hidden_name(const std::string& dir) {
    static std::atomic<unsigned> counter{0};
    return dir + ".bbs-intro-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool makes_no_unnamed_files(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Calls `attempt` with fresh hidden names until one is free; returns its result. Each
// name is listed for remove_hidden_files() before the file can exist; `slot` keeps the
// listing of the one that was made.
template <class F>
int with_hidden_name(const std::string& dir, std::string& name, int& slot, F attempt) {
    int r = -1;
    for (int tries = 0; tries < 100; ++tries) {
        name = hidden_name(dir);
        slot = list_hidden(name);
        r = attempt(name.c_str());
        if (r >= 0) return r;
        const int e = errno;
        unlist_hidden(slot);
        slot = -1;
        errno = e;
        if (e != EEXIST) return r;
    }
    return r;
}

}  // namespace

void remove_hidden_files() {
    for (hidden_slot& slot : hidden_slots)
        if (slot.state == 2) ::unlink(slot.name);
}

atomic_file::~atomic_file() { abandon(); }

write_result atomic_file::failed(const std::string& why) const {
    return {"cannot write " + path_ + ": " + why};
}

// The stream's own calls: every byte goes through file_calls, and the first error stays.
struct atomic_file::io {
    static ssize_t read(void* self, char* data, size_t size) {
        return current_file_calls().read(static_cast<atomic_file*>(self)->fd_, data, size);
    }
    static ssize_t write(void* self, const char* data, size_t size) {
        atomic_file& f = *static_cast<atomic_file*>(self);
        const file_calls& sys = current_file_calls();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = sys.write(f.fd_, data + done, size - done);
            if (n > 0) {
                done += std::size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) errno = EIO;
            if (f.write_errno_ == 0) f.write_errno_ = errno;
            return 0;  // stdio's way for a cookie to fail a write (never negative)
        }
        return ssize_t(size);
    }
    static int seek(void* self, off64_t* at, int whence) {
        const off_t to =
            current_file_calls().lseek(static_cast<atomic_file*>(self)->fd_, off_t(*at), whence);
        if (to < 0) return -1;
        *at = to;
        return 0;
    }
    static int close(void*) { return 0; }  // the descriptor is closed when the file is placed
};

// A reader of the same file has a descriptor of its own, so that its position is its own.
namespace {
struct reader_io {
    static ssize_t read(void* fd, char* data, size_t size) {
        return current_file_calls().read(int(reinterpret_cast<std::intptr_t>(fd)), data, size);
    }
    static int seek(void* fd, off64_t* at, int whence) {
        const off_t to = current_file_calls().lseek(int(reinterpret_cast<std::intptr_t>(fd)),
                                                    off_t(*at), whence);
        if (to < 0) return -1;
        *at = to;
        return 0;
    }
    static int close(void* fd) {
        return current_file_calls().close(int(reinterpret_cast<std::intptr_t>(fd)));
    }
};
}  // namespace

std::FILE* atomic_file::open_reader() {
    if (!stream_) {
        errno = EBADF;
        return nullptr;
    }
    if (std::fflush(stream_) != 0) return nullptr;
    const std::string name = temp_.empty() ? "/proc/self/fd/" + std::to_string(fd_) : temp_;
    const file_calls& sys = current_file_calls();
    const int fd = sys.open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    std::FILE* in = ::fopencookie(reinterpret_cast<void*>(std::intptr_t(fd)), "r",
                                  {reader_io::read, nullptr, reader_io::seek, reader_io::close});
    if (!in) {
        const int e = errno;
        sys.close(fd);
        errno = e;
    }
    return in;
}

write_result atomic_file::open(const std::string& path) {
    abandon();
    path_ = path;
    write_errno_ = 0;
    replaces_ = false;
    if (path.empty() || path.back() == '/') return failed("not a file name");
    int error = 0;
    if (!follow_links(path, target_, error)) return failed(std::strerror(error));

    struct stat st;
    mode_t keep_mode = 0;
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return failed(std::strerror(EISDIR));
        if (!S_ISREG(st.st_mode)) return failed("not a regular file");
        replaces_ = true;
        keep_mode = st.st_mode & 0777;
    } else if (errno != ENOENT) {
        return failed(std::strerror(errno));
    }

    const file_calls& sys = current_file_calls();
    const std::string dir = directory_of(target_);
    fd_ = sys.open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0 && ::access("/proc/self/fd", X_OK) != 0) {  // no way to name it later
        sys.close(fd_);
        fd_ = -1;
        errno = EOPNOTSUPP;
    }
    if (fd_ < 0 && makes_no_unnamed_files(errno))
        fd_ = with_hidden_name(dir, temp_, hidden_slot_, [&](const char* name) {
            return sys.open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        });
    if (fd_ < 0) {
        const int e = errno;
        temp_.clear();
        return failed(std::strerror(e));
    }
    if (replaces_ && sys.fchmod(fd_, keep_mode) != 0) {
        const write_result r = failed(std::strerror(errno));
        abandon();
        return r;
    }

    stream_ = ::fopencookie(this, "w+", {io::read, io::write, io::seek, io::close});
    if (!stream_) {
        const write_result r = failed(std::strerror(errno));
        abandon();
        return r;
    }
    return {};
}

write_result atomic_file::commit(const std::string& write_error, durability d) {
    if (!stream_) return failed(write_error.empty() ? "not open" : write_error);
    std::string error = write_error;
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    // The system's reason says more than a library's "write error".
    if (write_errno_ != 0)
        error = std::strerror(write_errno_);
    else if (!flushed && error.empty())
        error = "write error";
    std::fclose(stream_);
    stream_ = nullptr;
    const file_calls& sys = current_file_calls();
    if (error.empty() && d == durability::disk && sys.fsync(fd_) != 0) error = std::strerror(errno);
    if (error.empty()) error = link_into_place();
    if (!error.empty()) {
        const write_result r = failed(error);
        abandon();
        return r;
    }
    return {};
}

// Gives the written file its name. On failure returns why, and the file is either still
// unnamed or under its hidden name (abandon() removes it); the target is as it was.
std::string atomic_file::link_into_place() {
    const file_calls& sys = current_file_calls();
    if (temp_.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        const auto link_to = [&](const char* name) {
            return sys.linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW);
        };
        if (!replaces_) {
            if (link_to(target_.c_str()) == 0) {
                const int closed = sys.close(fd_);
                fd_ = -1;
                if (closed == 0) return {};
                const int e = errno;
                sys.unlink(target_.c_str());  // new, and perhaps not all there: take it back
                return std::strerror(e);
            }
            if (errno != EEXIST) return std::strerror(errno);
            // Another writer made the file meanwhile: replace it as any other.
        }
        if (with_hidden_name(directory_of(target_), temp_, hidden_slot_, link_to) != 0) {
            const int e = errno;
            temp_.clear();
            return std::strerror(e);
        }
    }
    const int closed = sys.close(fd_);
    fd_ = -1;
    if (closed != 0) return std::strerror(errno);
    if (sys.rename(temp_.c_str(), target_.c_str()) != 0) return std::strerror(errno);
    temp_.clear();
    unlist_hidden(hidden_slot_);
    hidden_slot_ = -1;
    return {};
}

void atomic_file::abandon() {
    const file_calls& sys = current_file_calls();
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (fd_ >= 0) {
        sys.close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        sys.unlink(temp_.c_str());
        temp_.clear();
        unlist_hidden(hidden_slot_);
        hidden_slot_ = -1;
    }
}

write_result write_file_atomically(const std::string& path,
                                   const std::function<std::string(std::FILE*)>& write) {
    atomic_file file;
    if (write_result r = file.open(path); !r) return r;
    return file.commit(write(file.stream()));
}

}  // namespace host
