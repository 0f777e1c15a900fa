// Recordings read back with giflib and played the way a viewer plays them.
#include "host/capture/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "platform/emulated/timing.h"
#include "tests/host/scratch_dir.h"

namespace {

using emu::picoseconds;
namespace timing = emu::timing;

// One frame of 800 dots by 449 lines at 25.175 MHz, about 14.268 ms. That is 1.4268 of the
// hundredths of a second in which GIF delays are counted, so no frame fits a whole delay.
constexpr picoseconds frame_ps = 800 * 449 * timing::second / 25'175'000;

// Colours are packed as 0xRRGGBB and stored as three bytes in the order red, green, blue.
monitor::image solid(std::uint32_t w, std::uint32_t h, std::uint32_t rgb) {
    monitor::image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        img.rgb[3 * i] = std::uint8_t(rgb >> 16);
        img.rgb[3 * i + 1] = std::uint8_t(rgb >> 8);
        img.rgb[3 * i + 2] = std::uint8_t(rgb);
    }
    return img;
}

// The caller keeps x and y inside the picture, since they are not checked. In a picture 4 wide,
// (3, 1) is pixel 7 and starts at byte 21.
void put(monitor::image& img, std::uint32_t x, std::uint32_t y, std::uint32_t rgb) {
    std::uint8_t* p = &img.rgb[3 * (std::size_t(y) * img.width + x)];
    p[0] = std::uint8_t(rgb >> 16);
    p[1] = std::uint8_t(rgb >> 8);
    p[2] = std::uint8_t(rgb);
}

// The inverse of put(): the three bytes come back as 0xRRGGBB with the top byte zero, so results
// compare directly with the constants used to draw.
std::uint32_t at(const monitor::image& img, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &img.rgb[3 * (std::size_t(y) * img.width + x)];
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

// What a viewer shows: each frame painted over the last, for its delay.
struct playback {
    int width = 0, height = 0;
    bool loops_forever = false;
    // This list and the two below run in step, one entry for each image in the file. A picture is
    // the whole canvas after that image was painted, even if the image covered a small part of it.
    std::vector<monitor::image> pictures;
    std::vector<int> delays_cs;
    std::vector<bool> own_table;

    int total_cs() const { return std::accumulate(delays_cs.begin(), delays_cs.end(), 0); }
};

// Reads the whole file with giflib, then paints the images in order on one canvas and copies it
// after each. The checks are EXPECTs because a function that returns a value cannot use ASSERT, so
// where it cannot go on it returns what it has so far.
playback play(const std::string& path) {
    playback out;
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    EXPECT_NE(gif, nullptr) << GifErrorString(err);
    if (!gif) return out;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    // Extensions before the first image belong to it, in giflib's reading.
    auto find_loop = [&](const ExtensionBlock* blocks, int count) {
        // The name and its data are neighbouring blocks, hence the pairs. The data is 1, the
        // sub-block's kind, and then a 16-bit repeat count in which 0 means for ever.
        for (int i = 0; i + 1 < count; ++i) {
            const ExtensionBlock& b = blocks[i];
            const ExtensionBlock& sub = blocks[i + 1];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0)
                out.loops_forever = sub.ByteCount == 3 && sub.Bytes[0] == 1 && sub.Bytes[1] == 0 &&
                                    sub.Bytes[2] == 0;
        }
    };
    // giflib keeps the blocks that follow the last image in the file's own list, so both places
    // are searched.
    find_loop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    if (gif->ImageCount > 0)
        find_loop(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
    monitor::image canvas = solid(std::uint32_t(out.width), std::uint32_t(out.height), 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& s = gif->SavedImages[i];
        // An image's own colour table takes precedence over the global one.
        const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
        EXPECT_NE(map, nullptr);
        if (!map) break;
        GraphicsControlBlock gcb{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        // The canvas is not cleared or restored between images, so this playback is right only if
        // each image asks to be left in place.
        EXPECT_EQ(gcb.DisposalMode, DISPOSE_DO_NOT);
        for (int y = 0; y < s.ImageDesc.Height; ++y)
            for (int x = 0; x < s.ImageDesc.Width; ++x) {
                const int ix = s.RasterBits[y * s.ImageDesc.Width + x];
                EXPECT_LT(ix, map->ColorCount);
                const GifColorType c = map->Colors[ix];
                put(canvas, std::uint32_t(s.ImageDesc.Left + x), std::uint32_t(s.ImageDesc.Top + y),
                    std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue);
            }
        out.pictures.push_back(canvas);
        out.delays_cs.push_back(gcb.DelayTime);
        out.own_table.push_back(s.ImageDesc.ColorMap != nullptr);
    }
    DGifCloseFile(gif, &err);
    return out;
}

class gif_writer_test : public ::testing::Test {
protected:
    host_test::scratch_dir dir;
    // Members are initialised in the order they are declared, so dir must stay above this one.
    std::string target = dir.path("run.gif");
};

// 4 x 2 pictures, kept at their size.
constexpr host::gif_options tiny{4, 2, 1};

TEST_F(gif_writer_test, identical_frames_merge_into_one_that_lasts_the_whole_run) {
    host::gif_writer w;
    ASSERT_EQ(w.open(target, tiny), "");
    // The odd white dot gives the picture two colours, so the comparison below also checks where
    // the pixels lie.
    monitor::image img = solid(4, 2, 0x102030);
    put(img, 3, 1, 0xFFFFFF);
    for (int i = 0; i < 700; ++i) w.add_frame(img, i * frame_ps);
    ASSERT_EQ(w.finish(700 * frame_ps), "");

    const playback p = play(target);
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 2);
    EXPECT_TRUE(p.loops_forever);
    ASSERT_EQ(p.pictures.size(), 1u);
    // The exact length is 998.77 hundredths, which rounds up.
    EXPECT_EQ(p.delays_cs[0], 999);  // 700 frames of 14.268 ms
    EXPECT_EQ(p.pictures[0].rgb, img.rgb);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"run.gif"});
}

// Every frame distinct, at 70 Hz, for a few seconds: the viewer's timeline matches the
// emulated one at each frame to 5 ms, and over the run to 10 ms.
TEST_F(gif_writer_test, delays_carry_their_rounding_so_time_never_drifts) {
    struct case_ {
        int min_delay_cs;
        int frames;
    };
    // With a shortest delay of 1 every frame fits, as it lasts 1.43 hundredths; with 2 some must
    // give way. The short runs last 5.71 and 29.96 hundredths, so the recording ends at different
    // points within a delay.
    for (const case_ cs : {case_{1, 500}, case_{2, 500}, case_{2, 4}, case_{2, 21}}) {
        host::gif_writer w;
        ASSERT_EQ(w.open(target, {4, 2, cs.min_delay_cs}), "");
        const picoseconds start = 5 * timing::second;  // recordings need not start at 0
        std::vector<monitor::image> shown;
        for (int i = 0; i < cs.frames; ++i) {
            // The frame's number is its colour, so a picture read back tells which frame it came
            // from.
            monitor::image img = solid(4, 2, std::uint32_t(i));
            w.add_frame(img, start + i * frame_ps);
            shown.push_back(img);
        }
        const picoseconds end = start + cs.frames * frame_ps;
        ASSERT_EQ(w.finish(end), "");

        const playback p = play(target);
        ASSERT_FALSE(p.pictures.empty());
        // 10 ms of rounding, and the last delay may be lengthened to the shortest one.
        EXPECT_LE(std::abs(p.total_cs() * 1e10 - double((end - start).count())), 15e9);
        // A frame lasts longer than this shortest delay, so none may be dropped.
        if (cs.min_delay_cs == 1) {
            EXPECT_EQ(p.pictures.size(), std::size_t(cs.frames));
        }
        // Each picture is one of the frames, shown when it was; a frame replaced within the
        // shortest delay gives way to the next, which then comes up to 15 ms early.
        const double slack_ps = cs.min_delay_cs == 1 ? 5e9 : 15e9;
        // The viewer's clock, which starts at 0 although the recording starts at 5 s. Being within
        // 5 ms forces each change to the nearest hundredth: frames 1, 2 and 3 are due at 1.43,
        // 2.85 and 4.28 and come up at 1, 3 and 4, so the first delays are 1, 2 and 1. Rounding
        // every delay by itself would give 1 each time and soon fall outside the limit.
        double t_ps = 0;
        for (std::size_t i = 0; i < p.pictures.size(); ++i) {
            EXPECT_GE(p.delays_cs[i], cs.min_delay_cs) << "picture " << i;
            const int frame = int(at(p.pictures[i], 0, 0));
            EXPECT_LE(std::abs(double((frame * frame_ps).count()) - t_ps), slack_ps)
                << "picture " << i;
            t_ps += p.delays_cs[i] * 1e10;
        }
        // Whatever frames gave way before it, the last one must be on the screen at the end.
        EXPECT_EQ(p.pictures.back().rgb, shown.back().rgb);
    }
}

TEST_F(gif_writer_test, a_recording_of_few_colours_uses_one_global_table_and_keeps_them_exact) {
    host::gif_writer w;
    ASSERT_EQ(w.open(target, {16, 16, 1}), "");
    // 240 colours in all, a new handful in each frame, each frame changing one corner.
    std::vector<monitor::image> frames;
    // The picture is kept from frame to frame, so each one differs from the last in eight dots of
    // one row. From frame 16 on, the rows are used again from the top.
    monitor::image img = solid(16, 16, 0);
    for (int f = 0; f < 30; ++f) {
        // The numbers run from 0 to 29 * 8 + 7 = 239, and 239 * 0x010203 still fits in 24 bits, so
        // all the colours differ. Number 0 is the black of the background, which keeps the total
        // at 240, within one table of 256.
        for (int i = 0; i < 8; ++i)
            put(img, std::uint32_t(i), std::uint32_t(f % 16), std::uint32_t(f * 8 + i) * 0x010203u);
        frames.push_back(img);
        w.add_frame(img, f * frame_ps);
    }
    ASSERT_EQ(w.finish(30 * frame_ps), "");

    const playback p = play(target);
    ASSERT_EQ(p.pictures.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_FALSE(p.own_table[i]) << i;
        EXPECT_EQ(p.pictures[i].rgb, frames[i].rgb) << i;
    }
}

TEST_F(gif_writer_test, frames_past_256_colours_bring_their_own_tables_and_still_decode_exactly) {
    host::gif_writer w;
    ASSERT_EQ(w.open(target, {16, 16, 1}), "");
    std::vector<monitor::image> frames;
    for (int f = 0; f < 4; ++f) {  // 4 x 200 colours, 200 in each frame
        monitor::image img = solid(16, 16, 0);
        // Starting at 1 leaves 0 for the black of the 56 dots not drawn, so a frame has 201
        // colours with it and fits a table of its own without loss.
        for (std::uint32_t i = 0; i < 200; ++i) put(img, i % 16, i / 16, 0x100000u * f + i + 1);
        frames.push_back(img);
        w.add_frame(img, f * frame_ps);
    }
    frames.push_back(frames[0]);  // back to colours of the global table
    w.add_frame(frames[0], 4 * frame_ps);
    ASSERT_EQ(w.finish(5 * frame_ps), "");

    const playback p = play(target);
    ASSERT_EQ(p.pictures.size(), frames.size());
    // Frame 0 puts its 201 colours in the global table. Frame 1 would bring that to 401, so it
    // carries its own, as do the next two. The last frame repeats frame 0 and finds its colours in
    // the global table again.
    EXPECT_EQ(p.own_table, (std::vector<bool>{false, true, true, true, false}));
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(p.pictures[i].rgb, frames[i].rgb) << i;
}

TEST_F(gif_writer_test, a_frame_of_more_than_256_colours_is_quantized_close_to_it) {
    host::gif_writer w;
    ASSERT_EQ(w.open(target, {64, 64, 1}), "");
    // Red and green each take 64 values in steps of 4 and blue stays at 0x80: 4096 colours for a
    // table of 256, about 16 to an entry.
    monitor::image img = solid(64, 64, 0);
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) put(img, x, y, (x * 4) << 16 | (y * 4) << 8 | 0x80);
    w.add_frame(img, picoseconds(0));
    ASSERT_EQ(w.finish(frame_ps), "");

    const playback p = play(target);
    ASSERT_EQ(p.pictures.size(), 1u);
    EXPECT_TRUE(p.own_table[0]);
    // The largest error of a single channel, while the sum below gives the mean over all 64 * 64 *
    // 3 = 12288 channel values. The two limits catch different faults: a few dots far off, or the
    // whole picture slightly off.
    int worst = 0;
    double sum = 0;
    for (std::size_t i = 0; i < img.rgb.size(); ++i) {
        const int d = std::abs(int(img.rgb[i]) - int(p.pictures[0].rgb[i]));
        worst = std::max(worst, d);
        sum += d;
    }
    EXPECT_LE(worst, 40);
    EXPECT_LE(sum / double(img.rgb.size()), 6.0);
}

TEST_F(gif_writer_test, only_the_changed_region_is_stored_and_the_rest_stays_on_screen) {
    host::gif_writer w;
    ASSERT_EQ(w.open(target, {32, 32, 1}), "");
    monitor::image img = solid(32, 32, 0x0000AA);
    w.add_frame(img, picoseconds(0));
    put(img, 5, 7, 0xFFFF55);
    put(img, 9, 20, 0xFFFF55);
    w.add_frame(img, frame_ps);
    ASSERT_EQ(w.finish(2 * frame_ps), "");

    // The file is opened here directly because play() returns finished canvases, which do not show
    // how large the stored region was.
    int err = 0;
    GifFileType* gif = DGifOpenFileName(target.c_str(), &err);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 2);
    const GifImageDesc& d = gif->SavedImages[1].ImageDesc;
    // The smallest rectangle around both dots: from (5, 7) to (9, 20) with both ends counted, 9 -
    // 5 + 1 = 5 wide and 20 - 7 + 1 = 14 high.
    EXPECT_EQ((std::vector<int>{d.Left, d.Top, d.Width, d.Height}),
              (std::vector<int>{5, 7, 5, 14}));
    DGifCloseFile(gif, &err);
    EXPECT_EQ(play(target).pictures.back().rgb, img.rgb);
}

TEST_F(gif_writer_test, both_display_modes_scale_to_one_picture_size) {
    host::gif_writer w;
    ASSERT_EQ(w.open(target), "");  // 640 x 400
    monitor::image graphics = solid(320, 200, 0);
    put(graphics, 1, 1, 0xFF0000);
    monitor::image text = solid(720, 400, 0);
    for (std::uint32_t x = 0; x < 9; ++x) put(text, x, 0, 0x000100 * (x + 1));  // one cell's dots
    w.add_frame(graphics, picoseconds(0));
    w.add_frame(text, 10 * frame_ps);
    ASSERT_EQ(w.finish(20 * frame_ps), "");

    const playback p = play(target);
    ASSERT_EQ(p.pictures.size(), 2u);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 400);
    // Graphics dots are doubled both ways, so the red dot at (1, 1) covers columns and rows 2 and
    // 3.
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(at(p.pictures[0], x, y), x >= 2 && y >= 2 ? 0xFF0000u : 0u) << x << "," << y;
    // Text cells lose their ninth dot column and nothing else.
    for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(at(p.pictures[1], x, 0), 0x000100 * (x + 1));
    // Dropping one dot in nine turns 720 into 640. Dot 8, with colour 0x000900, is gone, and
    // column 8 shows the black first dot of the next cell.
    EXPECT_EQ(at(p.pictures[1], 8, 0), 0u);
}

TEST_F(gif_writer_test, a_still_longer_than_one_gif_delay_continues_in_empty_frames) {
    host::gif_writer w;
    ASSERT_EQ(w.open(target, tiny), "");
    w.add_frame(solid(4, 2, 0x123456), picoseconds(0));
    ASSERT_EQ(w.finish(1000 * timing::second), "");  // 100000 cs
    const playback p = play(target);
    // A GIF delay is a 16-bit number, so one image can last 65535 hundredths at most; the other
    // 34465 go to a second image that must not change the picture.
    EXPECT_EQ(p.delays_cs, (std::vector<int>{65535, 100000 - 65535}));
    EXPECT_EQ(p.pictures.back().rgb, solid(4, 2, 0x123456).rgb);
}

TEST_F(gif_writer_test, nothing_is_left_behind_unless_the_recording_finishes) {
    {
        host::gif_writer w;
        ASSERT_EQ(w.open(target, tiny), "");
        w.add_frame(solid(4, 2, 1), picoseconds(0));
        EXPECT_TRUE(dir.names().empty()) << "the recording has no name until it is finished";
        w.abandon();
        EXPECT_TRUE(dir.names().empty());
    }
    {
        host::gif_writer w;  // destroyed unfinished
        ASSERT_EQ(w.open(target, tiny), "");
        w.add_frame(solid(4, 2, 1), picoseconds(0));
    }
    EXPECT_TRUE(dir.names().empty());
    {
        host::gif_writer w;  // finished without a frame
        ASSERT_EQ(w.open(target, tiny), "");
        // A recording without a picture is an error, and the failed finish() must not leave a file
        // under the target name.
        EXPECT_NE(w.finish(frame_ps), "");
    }
    EXPECT_TRUE(dir.names().empty());

    host::gif_writer w;
    // A missing directory is reported by open() itself, before any frame has been added.
    EXPECT_NE(w.open(dir.path("missing/run.gif"), tiny), "");
    EXPECT_TRUE(dir.names().empty());
}

TEST_F(gif_writer_test, a_finished_recording_replaces_an_older_file_at_once) {
    dir.write("run.gif", {'o', 'l', 'd'});
    host::gif_writer w;
    ASSERT_EQ(w.open(target, tiny), "");
    w.add_frame(solid(4, 2, 7), picoseconds(0));
    // The old file stays readable under its name while the new recording is being made; finish()
    // is the step that swaps them.
    EXPECT_EQ(host_test::read_file(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    ASSERT_EQ(w.finish(frame_ps), "");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"run.gif"});
    EXPECT_EQ(play(target).pictures.size(), 1u);
}

}  // namespace
