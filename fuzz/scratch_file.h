// A file that a fuzzer has something write: one name per fuzzing process, read back into
// memory and removed at once, so that a finding while checking it leaves nothing behind.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fuzz {

// /tmp/bbs-fuzz-KIND-PID.EXTENSION
inline std::string scratch_path(const char* kind, const char* extension) {
    return std::string("/tmp/bbs-fuzz-") + kind + "-" + std::to_string(::getpid()) + extension;
}

// The file's bytes (none when it does not exist); the file is gone afterwards.
inline std::vector<std::uint8_t> take_file(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    std::uint8_t chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    std::remove(path.c_str());
    return bytes;
}

}  // namespace fuzz
