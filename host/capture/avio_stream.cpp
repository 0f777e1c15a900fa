/*
 * Wraps a caller's read, write and seek callbacks in an FFmpeg AVIOContext with a 64 KiB buffer,
 * and gives such callbacks a stdio seek that also answers FFmpeg's size query.
 */
#include "host/capture/avio_stream.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdio>

namespace host {

namespace {
constexpr int io_size = 1 << 16;
}  // namespace

AVIOContext* new_io(void* opaque, int (*read)(void*, std::uint8_t*, int),
                    int (*write)(void*, io_bytes, int),
                    std::int64_t (*seek)(void*, std::int64_t, int)) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(io_size));
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, io_size, write ? 1 : 0, opaque, read, write, seek)
               : nullptr;
    if (!io) av_free(buffer);
    return io;
}

void free_io(AVIOContext*& io) {
    if (!io) return;
    // FFmpeg may have replaced the buffer since new_io(), so the context's current one is freed,
    // and before the context that points to it.
    av_freep(&io->buffer);
    avio_context_free(&io);
}

std::int64_t seek_in_file(void* file, std::int64_t offset, int whence) {
    std::FILE* f = static_cast<std::FILE*>(file);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        // The size is the offset of the end; the old position is then restored.
        const off_t here = ftello(f);
        if (here < 0 || fseeko(f, 0, SEEK_END) != 0) return AVERROR(errno);
        const off_t size = ftello(f);
        if (fseeko(f, here, SEEK_SET) != 0) return AVERROR(errno);
        return size;
    }
    if (fseeko(f, off_t(offset), whence) != 0) return AVERROR(errno);
    return ftello(f);
}

}  // namespace host
