// The temporary file is created with O_EXCL under a name no other writer uses (process id
// and a counter), in the target's own directory so that rename() stays within one file
// system and replaces the target in one step. Created with mode 0666, it gets the usual
// permissions through the umask, as the file would had it been written directly.
#include "host/capture/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

std::string temporary_name_for(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(attempt);
}

write_result failed(const std::string& path, const std::string& why) {
    return {"cannot write " + path + ": " + why};
}

}  // namespace

write_result write_file_atomically(const std::string& path,
                                   const std::function<std::string(std::FILE*)>& write) {
    if (path.empty() || path.back() == '/') return failed(path, "not a file name");
    std::string temp;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = temporary_name_for(path, attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return failed(path, std::strerror(errno));
    }
    if (fd < 0) return failed(path, "no free temporary name");

    std::FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return failed(path, std::strerror(e));
    }
    std::string error = write(stream);
    if (error.empty() && std::fflush(stream) != 0) error = std::strerror(errno);
    if (error.empty() && std::ferror(stream)) error = "write error";
    if (std::fclose(stream) != 0 && error.empty()) error = std::strerror(errno);
    if (error.empty() && ::rename(temp.c_str(), path.c_str()) != 0) error = std::strerror(errno);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return failed(path, error);
    }
    return {};
}

}  // namespace host
