/*
 * Records frames as a looping GIF, redrawing only the rectangle that changed. add_frame keeps one
 * picture waiting in pending_, because its delay is known only when a different one arrives.
 * write_pending then compares it with shown_, indexes the changed region through the global colour
 * table or a table of its own, and put_frame writes it and updates shown_. open must come first
 * and finish last, since the global table's colours are filled in after the last frame. The first
 * failure stays in error_ and stops further frames until the next open.
 */
#include "host/capture/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "monitor/scaler.h"

namespace host {
namespace {

constexpr emu::picoseconds centisecond = std::chrono::milliseconds(10);
constexpr std::int64_t max_delay_cs = 0xFFFF;
constexpr int global_table_size = 256;
// "GIF89a" and the logical screen descriptor come before the global colour table.
constexpr long global_table_offset = 6 + 7;

// The result, 0 to 1023, is used directly as the first slot to probe, so the index must have at
// least that many slots.
std::uint32_t hash(std::uint32_t c) { return (c * 2654435761u) >> 22; }  // top 10 bits

void fill_gif_colours(GifColorType* out, const std::uint32_t* table, int n) {
    for (int i = 0; i < n; ++i) {
        out[i].Red = GifByteType(table[i] >> 16);
        out[i].Green = GifByteType(table[i] >> 8);
        out[i].Blue = GifByteType(table[i]);
    }
}

// For example, 1 colour gives 2 entries, 5 give 8 and 256 give 256.
int table_size_for(int colours) {
    int size = 2;  // GIF tables hold a power of two, at least two entries
    while (size < colours) size *= 2;
    return size;
}

}  // namespace

// ---- colour_index -------------------------------------------------------------

void gif_writer::colour_index::clear() {
    // Old values may stay: find() reads a value only where the key matches.
    std::fill(std::begin(key), std::end(key), empty);
    size = 0;
}

// Linear probing: a lookup ends at the colour or at the first empty slot, so the table must never
// be full, and `empty` must not be a colour in use. The mask wraps the probe round, which needs a
// power of two for `slots`.
int gif_writer::colour_index::find(std::uint32_t colour) const {
    for (std::uint32_t s = hash(colour);; s = (s + 1) & (slots - 1)) {
        if (key[s] == colour) return value[s];
        if (key[s] == empty) return -1;
    }
}

// Does not look for duplicates: callers insert only what find() has just missed.
void gif_writer::colour_index::insert(std::uint32_t colour, std::uint8_t index) {
    std::uint32_t s = hash(colour);
    while (key[s] != empty) s = (s + 1) & (slots - 1);
    key[s] = colour;
    value[s] = index;
    ++size;
}

// ---- recording ------------------------------------------------------------------

gif_writer::~gif_writer() { abandon(); }

std::string gif_writer::open(const std::string& path, const gif_options& options) {
    abandon();
    error_.clear();
    shown_valid_ = have_pending_ = false;
    global_count_ = 0;
    global_index_.clear();
    // A GIF stores its width and height in 16 bits each.
    if (options.width == 0 || options.height == 0 || options.width > 0xFFFF ||
        options.height > 0xFFFF)
        return "GIF size out of range";
    options_ = options;
    options_.min_delay_cs = std::max(options.min_delay_cs, 1);
    path_ = path;
    bytes_ = 0;

    if (const write_result r = file_.open(path); !r) return r.error;
    int err = 0;
    // giflib keeps `this` as its user data for write_out, so the writer must stay at the same
    // address while gif_ is open.
    gif_ = EGifOpen(this, write_out, &err);
    if (!gif_) {
        file_.abandon();
        return "cannot write " + path + ": " + GifErrorString(err);
    }
    // Extensions need GIF89a, and the version goes out with the screen descriptor, so it is chosen
    // before that.
    EGifSetGifVersion(gif_, true);

    // The global table is reserved at full size and written once all colours are known.
    GifColorType placeholder[global_table_size] = {};
    ColorMapObject* map = GifMakeMapObject(global_table_size, placeholder);
    const bool ok = map && EGifPutScreenDesc(gif_, int(options_.width), int(options_.height), 8, 0,
                                             map) == GIF_OK;
    // giflib has made its own copy, so ours is freed whether or not the call succeeded.
    GifFreeMapObject(map);
    if (!ok) {
        fail("cannot write the GIF header");
        const std::string e = error_;
        abandon();
        return e;
    }
    // Loop forever: the application extension that players know for it.
    const GifByteType loop[3] = {1, 0, 0};
    // The 1 in `loop` is the sub-block's number; the two zero bytes are the repeat count, where 0
    // means without end.
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif_, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK) {
        fail("cannot write the GIF header");
        const std::string e = error_;
        abandon();
        return e;
    }

    const std::size_t pixels = std::size_t(options_.width) * options_.height;
    // The three pictures are the same size because they are compared and swapped with one another
    // as wholes.
    shown_.assign(pixels, 0);
    pending_.assign(pixels, 0);
    incoming_.assign(pixels, 0);
    indices_.reserve(pixels);
    return {};
}

void gif_writer::scale_into(const monitor::image& frame, picture& out) {
    const std::uint32_t w = options_.width, h = options_.height;
    // An empty frame, or one with fewer than three bytes for each pixel, becomes a black picture.
    if (frame.width == 0 || frame.height == 0 ||
        frame.rgb.size() < 3ull * frame.width * frame.height) {
        std::fill(out.begin(), out.end(), 0);
        return;
    }
    monitor::pack(frame, packed_);
    // Nearest adds no colour: the palette stays the frame's own.
    scaled_.pixels.swap(out);
    // The caller's buffer is lent to scaled_ for this call and the result swapped back, so no
    // picture is copied.
    scaler_.scale(packed_, w, h, monitor::scale_filter::nearest, scaled_);
    out.swap(scaled_.pixels);
}

// Rounds the time since the first frame to the nearest 1/100 s: 14 ms gives 1 and 15 ms gives 2.
// Delays are differences of these rounded times, so rounding errors do not add up over a long
// recording. A time before the first frame counts as 0.
std::int64_t gif_writer::centiseconds(emu::picoseconds at) const {
    const emu::picoseconds t = std::max(at - first_at_, emu::picoseconds{});
    return (t + centisecond / 2) / centisecond;
}

void gif_writer::add_frame(const monitor::image& frame, emu::picoseconds at) {
    if (!gif_ || !error_.empty()) return;
    scale_into(frame, incoming_);
    if (!have_pending_) {
        have_pending_ = true;
        first_at_ = at;
        pending_start_cs_ = 0;
        pending_.swap(incoming_);
        return;
    }
    if (incoming_ == pending_) return;  // the same picture again: its delay just grows
    const std::int64_t boundary = centiseconds(at);
    // With a minimum of 2, a picture waiting since 10 is dropped when another comes at 11. The
    // start stays at 10, so the new picture takes over that time too and no gap appears.
    if (boundary - pending_start_cs_ >= options_.min_delay_cs) {
        if (!write_pending(boundary - pending_start_cs_)) return;
        pending_start_cs_ = boundary;
    }
    // Otherwise the waiting frame would flash by too briefly: the new one takes its place.
    pending_.swap(incoming_);
}

// Writes pending_ so that it stays up for `delay_cs`. The caller then replaces pending_ or ends
// the recording.
bool gif_writer::write_pending(std::int64_t delay_cs) {
    // The region that differs from what the viewer already shows.
    const std::uint32_t w = options_.width, h = options_.height;
    // The first picture is written whole, as nothing is shown yet.
    box b{0, 0, w, h};
    if (shown_valid_) {
        std::uint32_t top = h, bottom = 0, left = w, right = 0;
        for (std::uint32_t y = 0; y < h; ++y) {
            const std::uint32_t* s = &shown_[std::size_t(y) * w];
            const std::uint32_t* p = &pending_[std::size_t(y) * w];
            if (std::equal(p, p + w, s)) continue;
            top = std::min(top, y);
            bottom = y;
            // The row is known to differ somewhere, so both scans stop inside it without a bounds
            // check.
            std::uint32_t l = 0;
            while (p[l] == s[l]) ++l;
            std::uint32_t r = w - 1;
            while (p[r] == s[r]) --r;
            left = std::min(left, l);
            right = std::max(right, r);
        }
        // Changes in columns 10 to 19 of row 4 alone give left 10, top 4, width 10, height 1. If
        // no row differs, `top` is still h and the box is empty: this happens when a brief change
        // was dropped and the picture went back to the one shown.
        b = top == h ? box{} : box{left, top, right - left + 1, bottom - top + 1};
    }
    // A delay of 70000 is split into 65535 here and 4465 in the loop below.
    const std::uint16_t first = std::uint16_t(std::min(delay_cs, max_delay_cs));
    if (!(b.width ? write_image(b, first) : put_still(first))) return false;
    // A GIF delay stops at 655.35 s; a longer still picture continues in empty frames.
    for (delay_cs -= first; delay_cs > 0; delay_cs -= max_delay_cs)
        if (!put_still(std::uint16_t(std::min(delay_cs, max_delay_cs)))) return false;
    return true;
}

bool gif_writer::write_image(const box& b, std::uint16_t delay_cs) {
    // A failed index_global leaves the global table as it was; what it put in indices_ and
    // frame_index_ is overwritten by index_local.
    if (index_global(b)) return put_frame(b, delay_cs, nullptr, 0);
    index_local(b);
    return put_frame(b, delay_cs, local_, int(frame_index_.size));
}

// Indexes the region through the global table, adding its new colours if they fit.
bool gif_writer::index_global(const box& b) {
    // Here frame_index_ holds just the colours new to the global table, under the indices they
    // will have if all of them fit.
    frame_index_.clear();
    std::uint32_t fresh[global_table_size];
    indices_.resize(std::size_t(b.width) * b.height);
    std::uint8_t* out = indices_.data();
    for (std::uint32_t y = b.top; y < b.top + b.height; ++y) {
        const std::uint32_t* p = &pending_[std::size_t(y) * options_.width + b.left];
        // Differs from the row's first pixel, so that pixel is always looked up.
        std::uint32_t last = ~p[0];
        int last_index = 0;
        for (std::uint32_t x = 0; x < b.width; ++x) {
            const std::uint32_t c = p[x];
            if (c != last) {  // runs of one colour are the rule
                last = c;
                last_index = global_index_.find(c);
                if (last_index < 0) last_index = frame_index_.find(c);
                if (last_index < 0) {
                    // With 250 colours in the global table, six new ones still fit; a seventh
                    // sends the whole region to a local table.
                    if (global_count_ + frame_index_.size >= global_table_size) return false;
                    last_index = int(global_count_ + frame_index_.size);
                    fresh[frame_index_.size] = c;
                    frame_index_.insert(c, std::uint8_t(last_index));
                }
            }
            *out++ = std::uint8_t(last_index);
        }
    }
    // The new colours join the table only now that the whole region fits, in the order found, so
    // each gets the index already written to indices_.
    for (std::uint32_t i = 0; i < frame_index_.size; ++i) {
        global_[global_count_] = fresh[i];
        global_index_.insert(fresh[i], std::uint8_t(global_count_));
        ++global_count_;
    }
    return true;
}

// Indexes the region through a table of its own: exact when it has at most 256 colours,
// else giflib's median-cut quantizer chooses 256.
void gif_writer::index_local(const box& b) {
    frame_index_.clear();
    const std::size_t n = std::size_t(b.width) * b.height;
    indices_.resize(n);
    bool exact = true;
    std::size_t i = 0;
    for (std::uint32_t y = b.top; y < b.top + b.height && exact; ++y) {
        const std::uint32_t* p = &pending_[std::size_t(y) * options_.width + b.left];
        for (std::uint32_t x = 0; x < b.width; ++x) {
            int index = frame_index_.find(p[x]);
            if (index < 0) {
                // The 257th distinct colour ends the exact attempt; the quantizer then starts
                // again from the region's first pixel.
                if (frame_index_.size == global_table_size) {
                    exact = false;
                    break;
                }
                index = int(frame_index_.size);
                local_[index] = p[x];
                frame_index_.insert(p[x], std::uint8_t(index));
            }
            indices_[i++] = std::uint8_t(index);
        }
    }
    if (exact) return;

    // The quantizer takes red, green and blue as separate planes, laid here one after another, n
    // bytes each.
    planes_.resize(3 * n);
    i = 0;
    for (std::uint32_t y = b.top; y < b.top + b.height; ++y) {
        const std::uint32_t* p = &pending_[std::size_t(y) * options_.width + b.left];
        for (std::uint32_t x = 0; x < b.width; ++x, ++i) {
            planes_[i] = GifByteType(p[x] >> 16);
            planes_[n + i] = GifByteType(p[x] >> 8);
            planes_[2 * n + i] = GifByteType(p[x]);
        }
    }
    int size = global_table_size;
    GifColorType colours[global_table_size] = {};
    GifQuantizeBuffer(b.width, b.height, &size, &planes_[0], &planes_[n], &planes_[2 * n],
                      indices_.data(), colours);
    // Only the size is meaningful from here on: write_image passes it on as the table's length,
    // while the keys are still those of the exact attempt.
    frame_index_.size = std::uint32_t(size);
    for (int c = 0; c < size; ++c)
        local_[c] = std::uint32_t(colours[c].Red) << 16 | std::uint32_t(colours[c].Green) << 8 |
                    colours[c].Blue;
}

// Writes the region from indices_, which holds its rows without gaps. A null `table` means the
// indices refer to the global table.
bool gif_writer::put_frame(const box& b, std::uint16_t delay_cs, const std::uint32_t* table,
                           int table_size) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;  // each frame paints over the one before
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay_cs;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType gce[4];
    EGifGCBToExtension(&gcb, gce);
    // A graphics control extension applies to the image after it, so it goes before the image
    // descriptor.
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, gce) != GIF_OK)
        return fail("cannot write a GIF frame");

    ColorMapObject* map = nullptr;
    if (table) {
        GifColorType colours[global_table_size] = {};
        fill_gif_colours(colours, table, table_size);
        // The map is padded to a power of two: 5 colours make 8 entries, the last three black and
        // used by no pixel.
        map = GifMakeMapObject(table_size_for(table_size), colours);
        if (!map) return fail("out of memory for a GIF colour table");
    }
    if (!map && gif_->Image.ColorMap) {
        // giflib drops the previous frame's table here without freeing it.
        GifFreeMapObject(gif_->Image.ColorMap);
        gif_->Image.ColorMap = nullptr;
    }
    const int put =
        EGifPutImageDesc(gif_, int(b.left), int(b.top), int(b.width), int(b.height), false, map);
    // giflib copies the map for the image, so ours is freed on success and failure alike.
    GifFreeMapObject(map);
    if (put != GIF_OK) return fail("cannot write a GIF frame");
    for (std::uint32_t y = 0; y < b.height; ++y)
        if (EGifPutLine(gif_, &indices_[std::size_t(y) * b.width], int(b.width)) != GIF_OK)
            return fail("cannot write a GIF frame");

    // The viewer now shows the region in its table's colours (quantized ones included).
    const std::uint32_t* colour_of = table ? table : global_;
    // shown_ takes the colours really written, not those of pending_, so the next comparison is
    // with what the viewer sees.
    for (std::uint32_t y = 0; y < b.height; ++y) {
        std::uint32_t* s = &shown_[std::size_t(b.top + y) * options_.width + b.left];
        const std::uint8_t* ix = &indices_[std::size_t(y) * b.width];
        for (std::uint32_t x = 0; x < b.width; ++x) s[x] = colour_of[ix[x]];
    }
    shown_valid_ = true;
    return true;
}

// A frame that changes nothing: one pixel repainted in the colour it has.
bool gif_writer::put_still(std::uint16_t delay_cs) {
    // Needs a picture already shown. write_pending sees to that, as the first one goes through
    // write_image.
    const box one{0, 0, 1, 1};
    // The pixel's colour may be missing from the global table if a local table painted it; a table
    // of one entry then carries it.
    const int index = global_index_.find(shown_[0]);
    if (index >= 0) {
        indices_.assign(1, std::uint8_t(index));
        return put_frame(one, delay_cs, nullptr, 0);
    }
    local_[0] = shown_[0];
    indices_.assign(1, 0);
    return put_frame(one, delay_cs, local_, 1);
}

int gif_writer::write_out(GifFileType* gif, const unsigned char* data, int size) {
    auto* self = static_cast<gif_writer*>(gif->UserData);
    // A short count tells giflib that the write failed, and its call then returns an error.
    const std::size_t done = std::fwrite(data, 1, std::size_t(size), self->file_.stream());
    self->bytes_ += done;
    return int(done);
}

// Keeps the first error, as later ones are often only its consequences. Returns false so that
// callers can return the call itself.
bool gif_writer::fail(const std::string& what) {
    if (error_.empty()) {
        // A system call's failure says most; giflib's own words otherwise.
        const int code = gif_ ? gif_->Error : 0;
        const std::string why = file_.write_errno() ? std::strerror(file_.write_errno())
                                : code              ? what + ": " + GifErrorString(code)
                                                    : what;
        error_ = "cannot write " + path_ + ": " + why;
    }
    return false;
}

std::string gif_writer::finish(emu::picoseconds end) {
    if (!gif_) return error_.empty() ? "no recording is open" : error_;
    if (error_.empty() && !have_pending_) error_ = "no frame was recorded";
    if (error_.empty()) {
        // The last picture too stays up for the shortest delay a player keeps: one of 1/100 s
        // would play as 1/10 s, and a run that ends just after a frame still shows it whole.
        const std::int64_t delay =
            std::max<std::int64_t>(centiseconds(end) - pending_start_cs_, options_.min_delay_cs);
        // The result can be ignored: a failure has set error_, which is checked next.
        write_pending(delay);
    }
    if (!error_.empty()) {
        const std::string e = error_;
        abandon();
        return e;
    }
    return close_and_place();
}

std::string gif_writer::close_and_place() {
    int err = 0;
    // The trailer still goes through write_out, so this comes before the seek back to the colour
    // table.
    const int closed = EGifCloseFile(gif_, &err);  // writes the trailer
    // Cleared even after an error, so that abandon() does not close it a second time.
    gif_ = nullptr;
    std::string e;
    if (closed != GIF_OK) e = std::string("cannot finish the GIF: ") + GifErrorString(err);
    if (e.empty()) {
        // These 768 bytes replace the placeholder exactly; entries beyond global_count_ stay
        // black.
        GifByteType table[3 * global_table_size] = {};
        for (std::uint32_t i = 0; i < global_count_; ++i) {
            table[3 * i] = GifByteType(global_[i] >> 16);
            table[3 * i + 1] = GifByteType(global_[i] >> 8);
            table[3 * i + 2] = GifByteType(global_[i]);
        }
        std::FILE* out = file_.stream();
        if (std::fseek(out, global_table_offset, SEEK_SET) != 0 ||
            std::fwrite(table, 1, sizeof table, out) != sizeof table)
            e = "cannot write the colour table";
    }
    // An error so far is handed to commit, and its result is what finish returns.
    const write_result placed = file_.commit(e, atomic_file::durability::disk);
    return placed.error;
}

// Closing makes giflib write through the file's stream, so the file is given up only afterwards.
// error_ is kept, and a later finish() can still return it. Calling this with nothing open does no
// giflib work.
void gif_writer::abandon() {
    if (gif_) {
        int err = 0;
        EGifCloseFile(gif_, &err);
        gif_ = nullptr;
    }
    file_.abandon();
}

}  // namespace host
