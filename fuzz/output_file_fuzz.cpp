// Fuzzes the output-file layer: a file written in chunks and seeks, onto a new name, an
// existing file, a symbolic link (to a file or to nothing), one of two hard links, a name
// as long as the file system allows, a directory or a FIFO; on unnamed files or the hidden
// stand-in; with any one system call failing (ENOSPC, EIO, or a write cut short), then
// committed or abandoned. After each, against a model:
// - committed without error: the target holds exactly what was written (seeks applied)
//   and a replaced file kept its permission bits; a link still is one, the other hard
//   link still has the old bytes;
// - anything else: the target is as it was, and the error names the path;
// - the directory holds what it held before, plus the target if it was made: nothing else.
//
// Input: the setup byte, a fault byte, then operations: write N pattern bytes, seek,
// commit, abandon.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/byte_reader.h"
#include "fuzz/report.h"
#include "host/capture/atomic_file.h"
#include "host/capture/file_calls.h"

using fuzz::fail;
using fuzz::note;
namespace fs = std::filesystem;

namespace {

using bytes = std::vector<std::uint8_t>;

const std::string& scratch() {
    static const std::string dir = "/tmp/bbs-fuzz-files-" + std::to_string(::getpid());
    return dir;
}

// The fault: the n-th call that can fail does.
struct fault_plan {
    int fail_at = -1, error = 0, count = 0;
    bool cut_short = false, fail_next_write = false, unnamed = true;
} plan;

bool fails() {
    if (plan.count++ != plan.fail_at) return false;
    errno = plan.error;
    return true;
}

const host::file_calls& real() { return host::system_file_calls(); }

const host::file_calls faulty = {
    [](const char* path, int flags, mode_t mode) {
        if ((flags & O_TMPFILE) == O_TMPFILE && !plan.unnamed) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return fails() ? -1 : real().open(path, flags, mode);
    },
    [](int fd, const void* data, size_t size) -> ssize_t {
        if (plan.fail_next_write) {
            plan.fail_next_write = false;
            errno = plan.error;
            return -1;
        }
        if (!fails()) return real().write(fd, data, size);
        if (!plan.cut_short || size < 2) return -1;
        plan.fail_next_write = true;
        return real().write(fd, data, size / 2);
    },
    [](int fd, void* data, size_t size) { return real().read(fd, data, size); },
    [](int fd, off_t at, int whence) { return real().lseek(fd, at, whence); },
    [](int fd) { return fails() ? -1 : real().fsync(fd); },
    [](int fd, mode_t mode) { return fails() ? -1 : real().fchmod(fd, mode); },
    [](int a, const char* from, int b, const char* to, int flags) {
        return fails() ? -1 : real().linkat(a, from, b, to, flags);
    },
    [](const char* from, const char* to) { return fails() ? -1 : real().rename(from, to); },
    [](const char* path) { return real().unlink(path); },
    [](int fd) {
        const bool fail = fails();
        const int r = real().close(fd);
        return fail ? -1 : r;
    },
};

FUZZ_MODEL bytes read_all(const std::string& path) {
    bytes out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    std::uint8_t chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        out.insert(out.end(), chunk, chunk + n);
    std::fclose(f);
    return out;
}

FUZZ_MODEL std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

FUZZ_MODEL void put(const std::string& path, const bytes& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot set up %s", path.c_str());
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

FUZZ_MODEL mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fs::create_directories(scratch());
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(scratch(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::byte_reader in(data, size);
    fuzz::trail().clear();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(scratch())) fs::remove_all(e.path(), ec);

    // The place.
    const std::uint8_t setup = in.u8();
    const int kind = setup % 8;
    const mode_t old_mode = 0400 | (mode_t(in.u8()) & 0377);
    const bytes old = {'o', 'l', 'd', std::uint8_t(setup)};
    const std::string dir = scratch() + "/";
    const long longest = ::pathconf(scratch().c_str(), _PC_NAME_MAX);
    std::string path = dir + "out.png";  // what the user names
    std::string target = path;           // the file that should change
    bool refused = false, had_old = false;
    switch (kind) {
        case 0:  // a new file
            break;
        case 1:  // an existing file
            put(target, old), had_old = true;
            ::chmod(target.c_str(), old_mode);
            break;
        case 2:  // a link to an existing file
            target = dir + "real.png";
            put(target, old), had_old = true;
            ::chmod(target.c_str(), old_mode);
            fs::create_symlink("real.png", path);
            break;
        case 3:  // a link to nothing yet
            target = dir + "later.png";
            fs::create_symlink("later.png", path);
            break;
        case 4:  // one of two hard links
            put(target, old), had_old = true;
            fs::create_hard_link(target, dir + "other.png");
            break;
        case 5:  // the longest name there may be
            path = target = dir + std::string(std::size_t(longest), 'n');
            break;
        case 6:
            fs::create_directory(path);
            refused = true;
            break;
        case 7:
            ::mkfifo(path.c_str(), 0600);
            refused = true;
            break;
    }
    const std::vector<std::string> before = listing(scratch());

    // The fault.
    const std::uint8_t f = in.u8();
    plan = {};
    plan.unnamed = !(f & 1);
    plan.error = (f & 2) ? EIO : ENOSPC;
    plan.cut_short = f & 4;
    plan.fail_at = (f & 8) ? int(f >> 4) : -1;
    note("kind %d, %s files, fail call %d with %s%s", kind, plan.unnamed ? "unnamed" : "hidden",
         plan.fail_at, std::strerror(plan.error), plan.cut_short ? " after half a write" : "");
    host::use_file_calls(&faulty);

    bytes model;
    std::size_t pos = 0;
    bool committed = false;
    host::atomic_file file;
    std::string error = file.open(path).error;
    if (error.empty()) {
        bool abandoned = false;
        for (int ops = 0; ops < 64 && !in.empty() && !abandoned; ++ops) {
            const std::uint8_t op = in.u8();
            if (op < 200) {  // write
                const std::size_t n = std::size_t(op) * (1 + in.u8());
                note("write %zu at %zu", n, pos);
                std::vector<std::uint8_t> chunk(n);
                for (std::size_t i = 0; i < n; ++i) chunk[i] = std::uint8_t(pos + i * 7 + op);
                std::fwrite(chunk.data(), 1, n, file.stream());
                if (model.size() < pos + n) model.resize(pos + n);
                std::copy(chunk.begin(), chunk.end(), model.begin() + long(pos));
                pos += n;
            } else if (op < 240) {  // seek back into what was written
                pos = model.empty() ? 0 : in.u16() % (model.size() + 1);
                note("seek to %zu", pos);
                std::fseek(file.stream(), long(pos), SEEK_SET);
            } else {
                note("abandon");
                file.abandon();
                abandoned = true;
                error = "abandoned";
            }
        }
        if (!abandoned) {
            const bool disk = in.u8() & 1;
            note("commit%s", disk ? ", synced" : "");
            error = file.commit({}, disk ? host::atomic_file::durability::disk
                                         : host::atomic_file::durability::process)
                        .error;
            committed = error.empty();
        }
    }
    host::use_file_calls(nullptr);
    const bool fired = plan.fail_at >= 0 && plan.count > plan.fail_at;

    if (refused && error.empty()) fail("a %s was replaced", kind == 6 ? "directory" : "FIFO");
    if (fired && committed) fail("call %d failed, yet the commit succeeded", plan.fail_at);
    if (!error.empty() && error != "abandoned" &&
        error.rfind("cannot write " + path + ": ", 0) != 0)
        fail("message \"%s\" does not name %s", error.c_str(), path.c_str());
    if (fired && !error.empty() && error != "abandoned" &&
        error.find(std::strerror(plan.error)) == std::string::npos)
        fail("message \"%s\" does not give the system's reason", error.c_str());

    std::vector<std::string> after = before;
    if (committed && !had_old && kind != 3) after.push_back(fs::path(target).filename());
    if (committed && kind == 3) after.push_back("later.png");
    std::sort(after.begin(), after.end());
    if (listing(scratch()) != after) {
        std::string names;
        for (const std::string& n : listing(scratch())) names += " " + n.substr(0, 40);
        fail("the directory holds%s", names.c_str());
    }
    if (kind == 6 || kind == 7) return 0;
    const bytes now = read_all(target);
    if (committed) {
        if (now != model)
            fail("the file has %zu bytes, %zu were written", now.size(), model.size());
        if (had_old && kind != 4 && mode_of(target) != old_mode)
            fail("mode %o became %o", unsigned(old_mode), unsigned(mode_of(target)));
    } else if (had_old ? now != old : fs::exists(target)) {
        fail("a failed write changed the target");
    }
    if ((kind == 2 || kind == 3) && !fs::is_symlink(path)) fail("the link was replaced");
    if (kind == 4 && read_all(dir + "other.png") != old) fail("the other hard link changed");
    return 0;
}
