// The floors of the headless frames, on this machine: the least work a frame of each
// phase needs, in plain loops with nothing of the emulated PC around them.
//   - copper: the text page's frame polls the status about 500 times and writes about 500
//     DAC components; at the least, each poll takes the next edge time from a table and
//     rounds it up to the reads' grid, and each write stores a byte and moves the clock.
//   - graphics: the scene's frame loop clears the off-screen buffer, copies the sky and the
//     reflection's region to the screen, and blits the logo and the ball byte by byte
//     (skipping colour 0) and the ball's reflection opaque, every two frames.
// Prints "copper_frame_ns N" and "graphics_frame_ns N": medians over several rounds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

volatile std::uint64_t sink;

// The edges of one text-mode frame in picoseconds: each line's display start and
// blanking start (28.322 MHz dots, 900 a line, 720 shown), then the retrace's.
std::vector<std::int64_t> frame_edges(std::int64_t start) {
    std::vector<std::int64_t> e;
    const double dot_ps = 1e12 / 28'322'000.0;
    for (int line = 0; line < 449; ++line) {
        e.push_back(start + std::int64_t(std::ceil((line * 900) * dot_ps)));
        e.push_back(start + std::int64_t(std::ceil((line * 900 + 720) * dot_ps)));
    }
    return e;
}

// One copper frame whose bar starts after `skip` + 1 lines.
std::int64_t copper_frame(const std::vector<std::int64_t>& edges, std::int64_t t, int skip,
                          std::uint8_t* dac) {
    constexpr std::int64_t read = 1'000'000, write = 500'000;
    std::size_t at = 0;
    const auto poll = [&] {  // to the next edge, on the reads' grid
        const std::int64_t e = edges[at++];
        if (e > t) t += (e - t + read - 1) / read * read;
        t += read;
    };
    poll(), poll();  // the retrace
    for (int line = 0; line <= skip; ++line) poll(), poll();
    for (int level = 0; level < 127; ++level) {
        poll();
        dac[0] = 0, t += write;  // the index
        for (int c = 0; c < 3; ++c) dac[1 + c] = std::uint8_t(level), t += write;
        poll();
    }
    return t;
}

std::int64_t median(std::vector<std::int64_t> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::int64_t copper_floor_ns() {
    const std::vector<std::int64_t> edges = frame_edges(0);
    std::uint8_t dac[4];
    std::vector<std::int64_t> rounds;
    for (int round = 0; round < 21; ++round) {
        constexpr int frames = 128 * 40;  // every height of the bar, 40 times
        const auto a = clock_type::now();
        std::int64_t t = 0;
        for (int f = 0; f < frames; ++f) {
            const int skip = int((std::sin(f % 128 * 0.04908738521234052) + 1) * 125.0);
            t += copper_frame(edges, 0, skip, dac);
        }
        sink = std::uint64_t(t) + dac[1];
        rounds.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now() - a).count() /
            frames);
    }
    return median(rounds);
}

std::int64_t graphics_floor_ns() {
    std::vector<std::uint8_t> screen(64000), buffer(64000), logo(171 * 38), ball(21 * 15),
        reflection(24 * 18);
    for (std::size_t i = 0; i < logo.size(); ++i) logo[i] = std::uint8_t(i % 3 ? i : 0);
    for (std::size_t i = 0; i < ball.size(); ++i) ball[i] = std::uint8_t(i % 4 ? i : 0);
    std::vector<std::int64_t> rounds;
    for (int round = 0; round < 21; ++round) {
        constexpr int iterations = 2000;
        const auto a = clock_type::now();
        for (int it = 0; it < iterations; ++it) {
            std::memcpy(screen.data(), buffer.data(), 320 * 97);  // the sky
            for (int y = 131; y < 199; ++y)                       // the reflection's region
                std::memcpy(&screen[std::size_t(320 * y + 130)],
                            &buffer[std::size_t(320 * y + 130)], 25);
            std::memset(buffer.data(), 0, 64000);
            for (int s = 0; s < 60; ++s) buffer[std::size_t((s * 997 + it) % 31040)] = 15;  // stars
            const auto transparent = [&](int x0, int y0, int w, int h, const std::uint8_t* img) {
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (const std::uint8_t v = img[y * w + x])
                            buffer[std::size_t(320 * (y0 + y) + x0 + x)] = v;
            };
            transparent(72, 61, 171, 38, logo.data());
            transparent(138, 30, 21, 15, ball.data());
            for (int y = 0; y < 18; ++y)
                std::memcpy(&buffer[std::size_t(320 * (150 + y) + 132)],
                            &reflection[std::size_t(24 * y)], 24);
        }
        sink = screen[100] + buffer[200];
        // Each iteration composes one picture, shown over two frames.
        rounds.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now() - a).count() /
            (2 * iterations));
    }
    return median(rounds);
}

}  // namespace

int main() {
    std::printf("copper_frame_ns %lld\n", (long long)copper_floor_ns());
    std::printf("graphics_frame_ns %lld\n", (long long)graphics_floor_ns());
}
