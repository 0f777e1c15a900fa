// FFmpeg's byte streams (AVIOContext) through callbacks of ours, and seeking in a stdio
// file for them: the video writer's muxer reads and writes only the atomic file's streams.
#pragma once

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace host {

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using io_bytes = const std::uint8_t*;
#else
using io_bytes = std::uint8_t*;
#endif

// A buffer and a context for reading (`write` null) or writing through `opaque`; null when
// out of memory.
AVIOContext* new_io(void* opaque, int (*read)(void*, std::uint8_t*, int),
                    int (*write)(void*, io_bytes, int),
                    std::int64_t (*seek)(void*, std::int64_t, int));

// Frees the context and its buffer, and nulls `io`.
void free_io(AVIOContext*& io);

// A seek callback's work on the std::FILE* `file`, AVSEEK_SIZE included.
std::int64_t seek_in_file(void* file, std::int64_t offset, int whence);

}  // namespace host
