// Fuzzes the font loader with arbitrary files: truncated, wrong magic, huge glyph counts,
// broken Unicode tables and bad gzip.
//
// The input is a 6-byte header and then the file's bytes. The header's first byte picks
// the way in: parse_font on the bytes; load_font on them written as a plain file; on
// them gzip-compressed; or on a gzip stream that is then cut short or has a byte
// flipped. A file that zlib reads back intact must load exactly as parse_font reads
// the bytes (same font, or the same message); none may crash, leak or hang.
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/byte_reader.h"
#include "fuzz/report.h"
#include "host/run/font_file.h"

using fuzz::fail;

namespace {

// The file the loader reads: one in memory per fuzzing process (memfd), opened by the
// loader through its /proc name. It has no name on any disk, so however the fuzzer ends
// (a finding, a timeout, a kill) it leaves no file behind.
int memory_file = -1;

const std::string& temp_path() {
    static const std::string path = [] {
        memory_file = ::memfd_create("bbs-fuzz-font", MFD_CLOEXEC);
        if (memory_file < 0) fail("memfd_create failed");
        return "/proc/self/fd/" + std::to_string(memory_file);
    }();
    return path;
}

void write_file(const std::vector<std::uint8_t>& bytes) {
    temp_path();
    if (::ftruncate(memory_file, 0) != 0) fail("cannot empty %s", temp_path().c_str());
    if (!bytes.empty() &&
        ::pwrite(memory_file, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
        fail("cannot write %s", temp_path().c_str());
}

std::vector<std::uint8_t> gzip(const std::uint8_t* data, std::size_t size) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fail("deflateInit2 failed");
    std::vector<std::uint8_t> out(deflateBound(&z, uLong(size)) + 32);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) fail("deflate did not finish");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void check_result(const monitor::font_load& r, const char* how) {
    if (!r.ok()) {
        if (r.error.find("font ") != 0)
            fail("%s: message \"%s\" does not name the font", how, r.error.c_str());
        if (r.value.rows != monitor::glyph_rows{} || r.value.missing_glyphs != 0)
            fail("%s: failed (\"%s\") but left glyphs behind", how, r.error.c_str());
    }
    if (r.value.missing_glyphs > 255)
        fail("%s: %u glyphs missing of 255", how, r.value.missing_glyphs);
}

void expect_same(const monitor::font_load& loaded, const monitor::font_load& parsed,
                 const char* how) {
    if (loaded.error != parsed.error)
        fail("%s: load_font says \"%s\", parse_font \"%s\"", how, loaded.error.c_str(),
             parsed.error.c_str());
    if (loaded.value.rows != parsed.value.rows || loaded.value.cells != parsed.value.cells ||
        loaded.value.missing_glyphs != parsed.value.missing_glyphs)
        fail("%s: load_font and parse_font give different fonts", how);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::byte_reader in(data, size);
    const std::uint8_t way = in.u8() % 4;
    const std::uint16_t cut = in.u16(), flip_at = in.u16();
    const std::uint8_t flip = in.u8();
    const std::string_view rest = in.rest();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(rest.data());
    const std::vector<std::uint8_t> file(bytes, bytes + rest.size());

    const monitor::font_load parsed = monitor::parse_font(bytes, rest.size(), temp_path());
    check_result(parsed, "parse_font");
    if (way == 0) return 0;

    if (way == 1) {
        write_file(file);
        const monitor::font_load loaded = host::load_font(temp_path());
        check_result(loaded, "plain file");
        // A file that starts like gzip is inflated: that is zlib's parser being fuzzed.
        const bool looks_gzip = file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B;
        if (!looks_gzip) expect_same(loaded, parsed, "plain file");
        return 0;
    }

    std::vector<std::uint8_t> packed = gzip(bytes, rest.size());
    if (way == 2) {
        write_file(packed);
        const monitor::font_load loaded = host::load_font(temp_path());
        check_result(loaded, "gzip file");
        expect_same(loaded, parsed, "gzip file");
        return 0;
    }

    if (cut < packed.size()) packed.resize(cut);
    if (flip != 0 && flip_at < packed.size()) packed[flip_at] ^= flip;
    write_file(packed);
    check_result(host::load_font(temp_path()), "broken gzip file");
    return 0;
}
