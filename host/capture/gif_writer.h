// Animated GIF recordings of the emulated display.
//
// Frames arrive as they are displayed, each with its virtual time. The writer keeps only
// the frame waiting for its duration and the picture a viewer shows at that point, and
// encodes each finished frame as it goes: the region that
// changed, with its delay. Repeats of the frame before merge into it. GIF delays count
// hundredths of a second, so each frame ends at its virtual end time rounded to 10 ms and
// the whole recording runs within 5 ms of the emulated time. The colours go into one
// global table while the recording needs no more than 256 of them (reserved in the
// header and filled in when the recording finishes); a frame that brings more gets a table
// of its own, quantized when the frame alone has more than 256. The file loops forever.
// It grows unnamed and appears at its path only when finished (see atomic_file.h).
//
// Single-threaded; not for signal handlers: on a signal, let the run end and call finish.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "host/capture/atomic_file.h"
#include "monitor/image.h"
#include "monitor/scaler.h"
#include "platform/emulated/frame.h"

struct GifFileType;

namespace host {

struct gif_options {
    // Every frame is scaled (nearest) to this size. 640 x 400 holds mode 13h's 320 x 200
    // pixels doubled and text mode's 720 x 400 with each cell's ninth dot column left out.
    std::uint32_t width = 640;
    std::uint32_t height = 400;
    // Most players show delays under 2/100 s as 1/10 s, which would play 70 Hz at a crawl;
    // a frame replaced sooner than this is dropped for its successor. 1 keeps every frame.
    int min_delay_cs = 2;
};

class gif_writer {
public:
    gif_writer() = default;
    ~gif_writer();  // abandons a recording that was not finished
    gif_writer(const gif_writer&) = delete;
    gif_writer& operator=(const gif_writer&) = delete;

    // Starts a recording that finish() will put at `path`. Returns "" or what went wrong.
    std::string open(const std::string& path, const gif_options& options = {});

    // The frame the display began to show at virtual time `at` (non-decreasing).
    void add_frame(const monitor::image& frame, emu::picoseconds at);

    // Ends the recording at virtual time `end`, writes the last frame and puts the file in
    // place. Returns "" or what went wrong (then nothing is left behind).
    std::string finish(emu::picoseconds end);

    // Drops the recording; nothing of it stays.
    void abandon();

    // Whether a recording is open (not finished, abandoned or failed and dropped).
    bool recording() const { return gif_ != nullptr; }
    // Whether a frame has been added since open().
    bool has_frame() const { return have_pending_; }
    // The first error ("" while all is well): one line naming the path.
    const std::string& error() const { return error_; }
    // How much has been written so far: from any thread, at any time.
    std::uint64_t bytes_so_far() const { return bytes_; }

private:
    // Packed 0xRRGGBB pixels.
    using picture = std::vector<std::uint32_t>;

    // Colours to indices: open addressing, fixed size, no allocation per frame.
    struct colour_index {
        static constexpr std::uint32_t slots = 1024;  // > 4 x 256 keeps probes short
        static constexpr std::uint32_t empty = 0xFFFFFFFFu;
        std::uint32_t key[slots];
        std::uint8_t value[slots];
        std::uint32_t size = 0;
        colour_index() { clear(); }
        void clear();
        int find(std::uint32_t colour) const;  // -1 when absent
        void insert(std::uint32_t colour, std::uint8_t index);
    };

    struct box {
        std::uint32_t left = 0, top = 0, width = 0, height = 0;
    };

    void scale_into(const monitor::image& frame, picture& out);
    std::int64_t centiseconds(emu::picoseconds at) const;
    bool write_pending(std::int64_t delay_cs);
    bool write_image(const box& b, std::uint16_t delay_cs);
    bool index_global(const box& b);
    void index_local(const box& b);
    bool put_frame(const box& b, std::uint16_t delay_cs, const std::uint32_t* table,
                   int table_size);
    bool put_still(std::uint16_t delay_cs);
    bool fail(const std::string& what);
    std::string close_and_place();

    GifFileType* gif_ = nullptr;
    gif_options options_{};
    static int write_out(GifFileType* gif, const unsigned char* data, int size);

    atomic_file file_;
    std::string path_, error_;
    std::atomic<std::uint64_t> bytes_{0};

    picture shown_;     // what a viewer shows after the frames written so far
    picture pending_;   // the latest frame, not yet written
    picture incoming_;  // scratch for the frame being added
    bool shown_valid_ = false, have_pending_ = false;
    emu::picoseconds first_at_{};
    std::int64_t pending_start_cs_ = 0;

    std::uint32_t global_[256] = {};
    colour_index global_index_;
    std::uint32_t global_count_ = 0;
    colour_index frame_index_;  // a frame's own table, or its colours new to the global one
    std::uint32_t local_[256] = {};
    std::vector<std::uint8_t> indices_;  // the frame's region, as table indices
    std::vector<std::uint8_t> planes_;   // red, green, blue planes for quantizing

    monitor::packed_image packed_, scaled_;  // the frame being added, and at the GIF's size
    monitor::scaler scaler_;
};

}  // namespace host
