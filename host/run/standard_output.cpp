#include "host/run/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {
int first_errno = 0;  // of the first write that failed; stdio keeps only that one did
}

void write_stdout(std::string_view bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() && first_errno == 0)
        first_errno = errno ? errno : EIO;
}

std::string flush_stdout() {
    errno = 0;
    if (std::fflush(stdout) != 0 && first_errno == 0) first_errno = errno ? errno : EIO;
    if (std::ferror(stdout) && first_errno == 0) first_errno = EIO;
    if (first_errno == 0) return {};
    return std::string("cannot write standard output: ") + std::strerror(first_errno);
}

}  // namespace host
