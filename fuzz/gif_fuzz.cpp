// Fuzzes the GIF writer: recordings of odd sizes, frames of other sizes scaled to it,
// frames with more colours than a table holds, repeats, frames too brief to show and
// delays far beyond a GIF delay's 655.35 s. giflib then reads the file back and a viewer's
// playback is compared with what the writer's header promises:
// - frame i starts at its time since the first frame in centiseconds, rounded; a frame
//   that would last less than the minimum delay gives way to the next; a repeat of the
//   frame before merges into it; the last lasts until the end (at least 1 cs);
// - a delay longer than 65535 cs continues in frames that change nothing;
// - every frame is its picture scaled by nearest neighbour (source column x * sw / w,
//   row y * sh / h), exactly, whenever the picture has at most 256 colours.
//
// Input: the recording's size and minimum delay, then per frame a size, a colour count, a
// pattern seed and the time since the frame before.
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz/byte_reader.h"
#include "fuzz/report.h"
#include "fuzz/scratch_file.h"
#include "host/capture/gif_writer.h"
#include "platform/emulated/timing.h"

using fuzz::fail;
using fuzz::note;

namespace {

constexpr emu::picoseconds ms = std::chrono::milliseconds(1);
constexpr emu::picoseconds centisecond = 10 * ms;
using picture = std::vector<std::uint32_t>;  // 0xRRGGBB, rows from the top

const std::string& target() {
    static const std::string path = fuzz::scratch_path("gif", ".gif");
    return path;
}

using fuzz::take_file;

FUZZ_MODEL monitor::image make_frame(std::uint32_t w, std::uint32_t h, std::uint32_t colours,
                                     std::uint32_t seed) {
    monitor::image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        std::uint32_t k = (seed & 1) ? std::uint32_t(i) % colours  // stripes
                                     : std::uint32_t((i * 2654435761u + seed) >> 7) % colours;
        const std::uint32_t c = (k + seed) * 0x9E3779B1u;
        img.rgb[3 * i] = std::uint8_t(c >> 24);
        img.rgb[3 * i + 1] = std::uint8_t(c >> 16);
        img.rgb[3 * i + 2] = std::uint8_t(c >> 8);
    }
    return img;
}

FUZZ_MODEL picture scaled(const monitor::image& f, std::uint32_t w, std::uint32_t h) {
    picture p(std::size_t(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t sx = std::uint32_t(std::uint64_t(x) * f.width / w);
            const std::uint32_t sy = std::uint32_t(std::uint64_t(y) * f.height / h);
            const std::uint8_t* s = &f.rgb[3 * (std::size_t(sy) * f.width + sx)];
            p[std::size_t(y) * w + x] = std::uint32_t(s[0]) << 16 | std::uint32_t(s[1]) << 8 | s[2];
        }
    return p;
}

FUZZ_MODEL std::size_t colour_count(const picture& p) {
    return std::set<std::uint32_t>(p.begin(), p.end()).size();
}

// One GIF image as the viewer will meet it: the picture it leaves on the canvas (none for
// a frame that only continues the one before) and its delay.
struct shown {
    const picture* pic;  // nullptr: changes nothing
    std::int64_t delay_cs;
    bool exact = false;  // the picture has at most 256 colours
};

FUZZ_MODEL void expect(std::vector<shown>& out, const picture* pic, std::int64_t delay) {
    const std::int64_t first = std::min<std::int64_t>(delay, 65535);
    out.push_back({pic, first, colour_count(*pic) <= 256});
    for (delay -= first; delay > 0; delay -= 65535)
        out.push_back({nullptr, std::min<std::int64_t>(delay, 65535)});
}

struct memory_reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

int read_memory(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<memory_reader*>(gif->UserData);
    const std::size_t take = std::min(std::size_t(n), r->bytes->size() - r->at);
    std::memcpy(out, r->bytes->data() + r->at, take);
    r->at += take;
    return int(take);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::byte_reader in(data, size);
    fuzz::trail().clear();
    host::gif_options o;
    o.width = 1 + in.u8() % 96;
    o.height = 1 + in.u8() % 72;
    o.min_delay_cs = 1 + in.u8() % 4;
    const int frames = 1 + in.u8() % 12;
    note("gif %ux%u, min delay %d cs, %d frames", o.width, o.height, o.min_delay_cs, frames);

    host::gif_writer w;
    if (const std::string e = w.open(target(), o); !e.empty()) fail("open: %s", e.c_str());

    // The model, alongside the writer.
    std::vector<picture> pictures;
    pictures.reserve(std::size_t(frames));
    std::vector<shown> want;
    const picture* pending = nullptr;
    std::int64_t pending_start = 0;
    emu::picoseconds at{};
    monitor::image previous;
    static constexpr emu::picoseconds units[4] = {ms, centisecond, 1000 * ms, 100'000 * ms};
    for (int i = 0; i < frames; ++i) {
        const std::uint8_t shape = in.u8();
        const std::uint32_t fw = 1 + in.u8() % 64, fh = 1 + in.u8() % 48;
        const std::uint32_t colours = 1 + in.u16() % 1024;
        const std::uint32_t seed = in.u16();
        const std::uint16_t gap = in.u16() % ((shape & 3) == 3 ? 1000 : 65536);  // < 28 h
        if (i > 0) at += gap * units[shape & 3];
        const monitor::image f = (shape & 4) && i > 0 ? previous  // a repeat
                                                      : make_frame(fw, fh, colours, seed);
        previous = f;
        note("frame %d at %lld ps: %ux%u, %u colours, seed %u", i, (long long)at.count(), f.width,
             f.height, colours, seed);
        w.add_frame(f, at);

        pictures.push_back(scaled(f, o.width, o.height));
        const picture* incoming = &pictures.back();
        if (!pending) {
            pending = incoming;
            continue;
        }
        if (*incoming == *pending) continue;
        const std::int64_t boundary = (at + centisecond / 2) / centisecond;
        if (boundary - pending_start >= o.min_delay_cs) {
            expect(want, pending, boundary - pending_start);
            pending_start = boundary;
        }
        pending = incoming;
    }
    const std::uint16_t tail = in.u16();
    const emu::picoseconds end = at + (tail % 1000) * units[in.u8() & 3];
    note("end at %lld ps", (long long)end.count());
    expect(want, pending,
           std::max<std::int64_t>((end + centisecond / 2) / centisecond - pending_start, 1));
    if (const std::string e = w.finish(end); !e.empty()) fail("finish: %s", e.c_str());

    const std::vector<std::uint8_t> file = take_file(target());
    memory_reader reader{&file};
    int err = 0;
    GifFileType* gif = DGifOpen(&reader, read_memory, &err);
    if (!gif) fail("giflib cannot open the file: %s", GifErrorString(err));
    if (DGifSlurp(gif) != GIF_OK)
        fail("giflib cannot read the file: %s", GifErrorString(gif->Error));
    if (gif->SWidth != int(o.width) || gif->SHeight != int(o.height))
        fail("screen is %dx%d", gif->SWidth, gif->SHeight);
    if (gif->ImageCount != int(want.size()))
        fail("%d images in the file, the model expects %zu", gif->ImageCount, want.size());

    picture canvas(std::size_t(o.width) * o.height, 0);
    const shown* last = nullptr;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& img = gif->SavedImages[i];
        const GifImageDesc& d = img.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map) fail("image %d has no colour table", i);
        if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > int(o.width) ||
            d.Top + d.Height > int(o.height))
            fail("image %d at %d,%d size %dx%d is off the screen", i, d.Left, d.Top, d.Width,
                 d.Height);
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = img.RasterBits[y * d.Width + x];
                if (index >= map->ColorCount) fail("image %d: index %d past its table", i, index);
                const GifColorType& c = map->Colors[index];
                canvas[std::size_t(d.Top + y) * o.width + std::size_t(d.Left + x)] =
                    std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
            }
        GraphicsControlBlock gcb;
        if (DGifSavedExtensionToGCB(gif, i, &gcb) != GIF_OK) fail("image %d has no delay", i);
        if (gcb.DelayTime != want[std::size_t(i)].delay_cs)
            fail("image %d lasts %d cs, the model says %lld", i, gcb.DelayTime,
                 (long long)want[std::size_t(i)].delay_cs);
        const shown& now = want[std::size_t(i)].pic ? want[std::size_t(i)] : *last;
        last = &now;
        const picture* pic = now.pic;
        if (now.exact && canvas != *pic) {
            std::size_t k = 0;
            while (canvas[k] == (*pic)[k]) ++k;
            fail("after image %d the viewer shows %06X at (%zu, %zu), the picture has %06X", i,
                 canvas[k], k % o.width, k / o.width, (*pic)[k]);
        }
    }
    DGifCloseFile(gif, &err);
    return 0;
}
