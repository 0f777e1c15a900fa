// Files that appear whole or not at all.
//
// Every screenshot, frame and recording is written to a file with no name yet (O_TMPFILE,
// in the target's own directory) and given its name only once everything is written, so
// a reader never sees half a picture and a run that dies at any point, even by SIGKILL,
// leaves nothing behind. Where the file system cannot make unnamed files, a hidden
// ".bbs-intro-*" file beside the target stands in and is renamed over it.
//
// The target, as a user would expect of a program that saves a file:
// - a file that exists is replaced in one step (rename); it keeps its permission bits,
//   a new file gets 0666 less the umask;
// - a symbolic link is followed: the file it points to is the one replaced;
// - a hard link is not followed: the name gets the new file, other names keep the old one;
// - a directory or anything else that is not a regular file is refused.
// Replacing an existing file needs a name for an instant (linked, closed, renamed over
// the target), so a SIGKILL in exactly those microseconds could leave a hidden file; a new
// file is linked straight to its name. Any other signal that ends the process removes the
// hidden names first (remove_hidden_files). Data is not synced unless asked for: this guards
// against the process, not against power loss.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace host {

struct write_result {
    std::string error;  // empty when the file was written

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

// A file written over time (a recording, frame by frame) that appears at its path only
// when committed. Errors are one line naming the path and what went wrong, in the system's
// words when a system call failed ("cannot write out/a.png: No space left on device").
class atomic_file {
public:
    atomic_file() = default;
    ~atomic_file();  // abandons a file that was not committed
    atomic_file(const atomic_file&) = delete;
    atomic_file& operator=(const atomic_file&) = delete;

    // Makes the unnamed file in the directory of `path`; `path` is not touched yet.
    write_result open(const std::string& path);

    // The file, open for writing, reading back and seeking while it is open.
    std::FILE* stream() const { return stream_; }
    bool is_open() const { return stream_ != nullptr; }
    // The hidden name of the stand-in file, or "" while the file has no name (the usual).
    const std::string& temp_path() const { return temp_; }
    // The first system error while writing through stream(), or 0.
    int write_errno() const { return write_errno_; }
    // A second stream on the file, for reading only, with a position of its own (at the
    // start): for a writer that reads back what it wrote while it writes on, as MP4's
    // muxer does to move its index to the front. What stream() holds is flushed first.
    // Null on failure (errno says why). The caller closes it before commit or abandon.
    std::FILE* open_reader();

    enum class durability { process, disk };
    // Flushes the stream and puts the file at its path (`disk`: synced first). `write_error`
    // is what went wrong while writing, if anything: then, as on any failure here, nothing
    // is left behind, the path keeps what it had, and the error says why.
    write_result commit(const std::string& write_error = {}, durability d = durability::process);

    // Closes the file and forgets it.
    void abandon();

private:
    struct io;
    friend struct io;
    write_result failed(const std::string& why) const;
    std::string link_into_place();

    std::string path_;      // as given, for messages
    std::string target_;    // where it goes: `path_` with symbolic links followed
    std::string temp_;      // the stand-in's name, when there is one
    int hidden_slot_ = -1;  // where remove_hidden_files() finds it
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
    bool replaces_ = false;  // a file is at the target already
    int write_errno_ = 0;
};

// Removes every hidden stand-in file that exists now, for a process that must end at
// once. Safe in a signal handler.
void remove_hidden_files();

// Makes an atomic_file at `path`, lets `write` fill it through the stream and commits it.
// `write` returns "" or what went wrong.
write_result write_file_atomically(const std::string& path,
                                   const std::function<std::string(std::FILE*)>& write);

}  // namespace host
