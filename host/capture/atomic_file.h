// Files that appear whole or not at all.
//
// Screenshots and recordings are written to a temporary file beside the target and
// renamed over it only once everything is written and closed, so a reader (or a run that
// dies halfway) never sees a half-written picture. That guards against the process, not
// against power loss: the data is not synced to disk.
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

// Creates a temporary file in the directory of `path`, lets `write` fill it through the
// stream, then renames it to `path`. `write` returns an empty string or what went wrong.
// On any failure the temporary file is removed, `path` is left as it was, and the error
// is one line naming `path`.
write_result write_file_atomically(const std::string& path,
                                   const std::function<std::string(std::FILE*)>& write);

}  // namespace host
