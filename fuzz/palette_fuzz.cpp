// Fuzzes the palette library: sequences of every operation with arbitrary first entries,
// counts, run pointers and colours, each checked against a model of the DAC, of
// palette_work and of the caller's buffer.
//
// A run's triple k belongs to entry first + k and lies at byte offset 3k + j of the run,
// in its segment as the far pointer addresses it; only the triples whose entry is 0..255
// count. The model keeps all 256 DAC entries (6 bits a component, as the DAC stores
// them) and the whole emulated memory; after every call the DAC is read back through the
// machine and every byte of memory is compared, so a change outside palette_work, the
// run's own triples and the DAC is a finding. Each call's virtual time is checked too:
// a load waits for one retrace, a fade for 32, whatever the run was clamped to.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz/byte_reader.h"
#include "fuzz/report.h"
#include "fuzz/shadow_memory.h"
#include "palette/palette.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/timing.h"
#include "platform/pc.h"

using fuzz::fail;
using fuzz::note;

namespace {

// The caller's buffers: a whole segment, so that a run may start anywhere in it and wrap.
PC_FAR_STATIC(run_segment, 0x10000);

constexpr std::uint32_t segment_bytes = 0x10000;
constexpr std::uint32_t video_start = 0xA0000, video_bytes = 0x20000;
constexpr int max_calls = 16;
constexpr int max_fades = 4;  // 32 loads each: the slow calls
constexpr emu::picoseconds clock_restart = 3600 * emu::timing::second;
// One display frame of mode 13h, and what a load may cost after its retrace.
constexpr emu::picoseconds frame_ps = emu::timing::mode_13h.frame_period();
constexpr emu::picoseconds slack_ps = std::chrono::milliseconds(2);

fuzz::shadow_memory shadow;
std::uint8_t dac[768];  // the model's DAC

FUZZ_MODEL std::uint8_t pattern(std::uint32_t k, std::uint8_t seed) {
    return std::uint8_t(((k + seed * 977u) * 2654435761u) >> 24);
}

// The triples of a run that name real entries: entry `entry` + i at byte 3i + j of `at`.
struct kept_run {
    int entry = 0, count = 0;
    pc::far_ptr at{};
};
FUZZ_MODEL kept_run kept(std::int16_t first, std::int16_t count, pc::far_ptr run) {
    const int f = first, c = std::max<int>(count, 0);
    const int lo = std::max(0, -f), hi = std::min(c, 256 - f);  // k in [lo, hi)
    kept_run r;
    if (hi <= lo) return r;
    r.entry = f + lo;
    r.count = hi - lo;
    r.at = pc::far_add(run, std::uint16_t(3 * lo));
    return r;
}

FUZZ_MODEL std::uint8_t& run_byte(const kept_run& r, int j) {
    return shadow.at(pc::far_add(r.at, std::uint16_t(j)));
}
FUZZ_MODEL std::uint8_t& work_byte(int j) {
    return shadow.at(pc::far_add(palette::palette_work, std::uint16_t(j)));
}

FUZZ_MODEL void model_load(int entry, int count, pc::far_ptr from) {
    for (int j = 0; j < 3 * count; ++j)
        dac[3 * entry + j] = shadow.at(pc::far_add(from, std::uint16_t(j))) & 0x3F;
}

// The last level a fade computes lands in palette_work and in the DAC.
FUZZ_MODEL void model_fade(int entry, int count, pc::far_ptr from, bool in) {
    for (int j = 0; j < 3 * count; ++j) {
        const std::uint8_t c = shadow.at(pc::far_add(from, std::uint16_t(j)));
        work_byte(j) = in ? std::uint8_t((31 * c) >> 5) : 0;
    }
    model_load(entry, count, palette::palette_work);
}

FUZZ_MODEL void model_rotate(const kept_run& r, bool left) {
    if (r.count == 0) return;
    const int n = 3 * r.count;
    std::uint8_t old[768];
    for (int j = 0; j < n; ++j) old[j] = run_byte(r, j);
    for (int j = 0; j < n; ++j) run_byte(r, j) = old[left ? (j + 3) % n : (j + n - 3) % n];
    model_load(r.entry, r.count, r.at);
}

FUZZ_MODEL void model_white() {
    for (int pass = 0; pass < 30; ++pass)
        for (int j = 0; j < 3 * 255; ++j) dac[j] = dac[j] >= 58 ? 63 : std::uint8_t(dac[j] + 3);
}

FUZZ_MODEL void prepare(std::uint8_t buffer_seed, std::uint8_t dac_seed) {
    static std::uint8_t buffer[segment_bytes];
    for (std::uint32_t k = 0; k < segment_bytes; ++k) buffer[k] = pattern(k, buffer_seed);
    shadow.poke(fuzz::linear(run_segment), buffer, segment_bytes);
    for (int j = 0; j < 768; ++j) dac[j] = pattern(std::uint32_t(j), dac_seed) & 0x3F;
    emu::the_machine().set_dac_block(0, 256, dac);
}

FUZZ_MODEL void check_dac(const char* call) {
    for (int e = 0; e < 256; ++e) {
        std::uint8_t rgb[3];
        emu::the_machine().dac_entry(std::uint8_t(e), rgb);
        if (std::memcmp(rgb, dac + 3 * e, 3) != 0)
            fail("after %s: DAC entry %d is %u %u %u, expected %u %u %u", call, e, rgb[0], rgb[1],
                 rgb[2], dac[3 * e], dac[3 * e + 1], dac[3 * e + 2]);
    }
}

// `waits` retraces: the last one begins after (waits - 1) frames and within `waits`.
void check_time(const char* call, emu::picoseconds spent, int waits) {
    const emu::picoseconds low = waits > 0 ? (waits - 1) * frame_ps : emu::picoseconds{};
    const emu::picoseconds high = waits * frame_ps + slack_ps;
    if (spent < low || spent > high)
        fail("%s took %lld ps, expected %d retrace waits (%lld to %lld ps)", call,
             (long long)spent.count(), waits, (long long)low.count(), (long long)high.count());
}

void start_machine() {
    emu::the_machine().reset();
    pc::bios_set_video_mode(pc::mode_graphics_320x200);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    start_machine();
    // palette_work and every other byte start out varied, so that a stray write of any
    // value is seen.
    for (std::uint32_t a = 0; a < fuzz::memory_bytes; ++a) fuzz::real_memory()[a] = pattern(a, 99);
    shadow.capture_baseline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::trail().clear();
    emu::machine& m = emu::the_machine();
    if (m.now() > clock_restart) start_machine();
    shadow.restore(video_start, video_bytes);
    // Everything a run in palette_work's segment can reach, so that each input starts alike.
    shadow.restore(fuzz::linear(palette::palette_work), segment_bytes);

    fuzz::byte_reader in(data, size);
    // The caller's buffers and the DAC start from patterns the input picks. Buffer bytes
    // use all 8 bits: the DAC keeps the low 6 of whatever reaches it.
    const std::uint8_t buffer_seed = in.u8(), dac_seed = in.u8();
    prepare(buffer_seed, dac_seed);
    note("buffer seed %u, DAC seed %u", buffer_seed, dac_seed);

    int fades = 0;
    bool whitened = false;
    for (int call = 0; call < max_calls && !in.empty(); ++call) {
        const std::uint8_t op = in.u8() % 11;
        // Every call reads the same arguments, so that mutations keep their meaning.
        const std::int16_t first = in.i16(), count = in.i16();
        const std::uint8_t where = in.u8();
        const std::uint16_t offset = in.u16();
        // Loads and rotations may also work in palette_work itself, as the fades leave it.
        const bool fade = op >= 5 && op <= 8;
        const pc::far_ptr run = (where & 1) && !fade ? pc::far_add(palette::palette_work, offset)
                                                     : pc::far_ptr{run_segment.segment, offset};
        const kept_run r = kept(first, count, run);
        if ((fade && ++fades > max_fades) || (op == 10 && whitened)) continue;

        const emu::picoseconds t0 = m.now();
        int waits = 1;
        switch (op) {
            case 0: {
                std::uint8_t rgb[3] = {std::uint8_t(offset), std::uint8_t(offset >> 8), where};
                note("set_dac_colour(%d, {%u, %u, %u})", first, rgb[0], rgb[1], rgb[2]);
                palette::set_dac_colour(first, rgb);
                for (int j = 0; j < 3; ++j) dac[3 * std::uint8_t(first) + j] = rgb[j] & 0x3F;
                waits = 0;
                break;
            }
            case 1: {
                note("get_dac_colour(%d)", first);
                std::uint8_t rgb[3];
                palette::get_dac_colour(first, rgb);
                const std::uint8_t* want = dac + 3 * std::uint8_t(first);
                if (std::memcmp(rgb, want, 3) != 0)
                    fail("get_dac_colour(%d) read %u %u %u, expected %u %u %u", first, rgb[0],
                         rgb[1], rgb[2], want[0], want[1], want[2]);
                waits = 0;
                break;
            }
            case 2:
                note("load_palette(%04X:%04X)", run.segment, run.offset);
                palette::load_palette(run);
                model_load(0, 256, run);
                break;
            case 3:
                note("load_palette_range(%d, %d, %04X:%04X)", first, count, run.segment,
                     run.offset);
                palette::load_palette_range(first, count, run);
                model_load(r.entry, r.count, r.at);
                break;
            case 4:
                note("blank_palette()");
                palette::blank_palette();
                for (int j = 0; j < 768; ++j) work_byte(j) = 0, dac[j] = 0;
                break;
            case 5:
            case 6: {
                const bool fade_in = op == 5;
                note("%s(%04X:%04X)", fade_in ? "fade_in" : "fade_out", run.segment, run.offset);
                fade_in ? palette::fade_in(run) : palette::fade_out(run);
                model_fade(0, 256, run, fade_in);
                waits = 32;
                break;
            }
            case 7:
            case 8: {
                const bool fade_in = op == 7;
                note("%s(%d, %d, %04X:%04X)", fade_in ? "fade_in_range" : "fade_out_range", first,
                     count, run.segment, run.offset);
                fade_in ? palette::fade_in_range(first, count, run)
                        : palette::fade_out_range(first, count, run);
                model_fade(r.entry, r.count, r.at, fade_in);
                waits = 32;
                break;
            }
            case 9: {
                const bool left = where & 2;
                note("%s(%d, %d, %04X:%04X)", left ? "rotate_palette_left" : "rotate_palette_right",
                     first, count, run.segment, run.offset);
                left ? palette::rotate_palette_left(first, count, run)
                     : palette::rotate_palette_right(first, count, run);
                model_rotate(r, left);
                break;
            }
            case 10:
                note("fade_to_white()");
                palette::fade_to_white();
                model_white();
                whitened = true;
                waits = 0;
                break;
        }
        const emu::picoseconds spent = m.now() - t0;
        if (op == 10) {
            if (spent < 30 * std::chrono::milliseconds(15))
                fail("fade_to_white took only %lld ps", (long long)spent.count());
        } else {
            check_time("the last call", spent, waits);
        }
        check_dac("the last call");
        shadow.check_all("the last call");
    }
    return 0;
}
