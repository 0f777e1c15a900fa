// Holds a live raster to the plain one: after an update, its picture is what rasterize()
// draws from the same frame, and every pixel that differs from the picture before lies in
// the runs it reports as changed (all of every row when the size changed).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "monitor/live_raster.h"
#include "monitor/raster.h"

namespace test_support {

// The frame as rasterize() draws it, packed as the live raster keeps it.
inline std::vector<std::uint32_t> rasterized(const emu::frame& f, const monitor::font& glyphs) {
    monitor::image img;
    if (!monitor::rasterize(f, glyphs, img)) return {};
    std::vector<std::uint32_t> out(std::size_t(img.width) * img.height);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::uint32_t(img.rgb[3 * i]) << 16 | std::uint32_t(img.rgb[3 * i + 1]) << 8 |
                 img.rgb[3 * i + 2];
    return out;
}

// `before` is the picture the live raster held before the update; it becomes the new one.
inline testing::AssertionResult live_matches(const monitor::live_raster& live, const emu::frame& f,
                                             const monitor::font& glyphs,
                                             std::vector<std::uint32_t>& before) {
    const std::vector<std::uint32_t> want = rasterized(f, glyphs);
    const monitor::packed_image& got = live.picture();
    if (got.pixels != want) {
        std::size_t i = 0;
        while (i < want.size() && i < got.pixels.size() && got.pixels[i] == want[i]) ++i;
        return testing::AssertionFailure()
               << "the picture differs from rasterize()'s, first at pixel " << i % 1000000 << " (x "
               << (got.width ? i % got.width : 0) << ", y " << (got.width ? i / got.width : 0)
               << ")";
    }
    // A row drawn over the bytes that changed may report them even when their colours did
    // not (a black palette), so any_changed() may be true with nothing moved, not the other
    // way round.
    if (before != want && !live.any_changed())
        return testing::AssertionFailure() << "any_changed() says nothing changed";
    if (live.changed().size() != got.height)
        return testing::AssertionFailure() << "changed() has " << live.changed().size() << " rows";
    if (before.size() != want.size()) {
        for (const monitor::row_change& c : live.changed())
            if (!(c == monitor::row_change::all(std::int32_t(got.width))))
                return testing::AssertionFailure() << "a new size, yet a row not all changed";
    } else {
        for (std::uint32_t y = 0; y < got.height; ++y) {
            const monitor::row_change& c = live.changed()[y];
            for (std::uint32_t x = 0; x < got.width; ++x) {
                const std::size_t i = std::size_t(y) * got.width + x;
                if (before[i] == want[i]) continue;
                bool covered = false;
                for (int r = 0; r < c.count; ++r)
                    covered = covered || (c.runs[r].first <= std::int32_t(x) &&
                                          std::int32_t(x) <= c.runs[r].last);
                if (!covered)
                    return testing::AssertionFailure()
                           << "pixel " << x << "," << y << " changed outside the reported runs";
            }
        }
    }
    before = want;
    return testing::AssertionSuccess();
}

}  // namespace test_support
