// mz_exe IN.elf OUT.exe: makes a DOS executable from the DOS build's linked program.
//
// The program is one near segment linked at offset 0 (platform/dos/dos.ld): its loadable
// bytes become the executable's image, and what lies past them (.bss and the stack) is
// asked of DOS as extra memory. The start-up finds its segment from CS, so the image needs
// no relocations. Header fields as DOS reads them: the file's size in 512-byte pages and
// the bytes used of the last page, the header's size in paragraphs, the extra paragraphs
// the program needs at least and would like at most, SS:SP and CS:IP relative to the
// image's segment, and where the (empty) relocation table starts.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "mz_exe: %s\n", why.c_str());
    std::exit(1);
}

std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size()) fail("the ELF file is cut short");
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t get16(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size()) fail("the ELF file is cut short");
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

constexpr std::uint32_t segment_limit = 0xFFF0;  // SP must stay below 64 KiB, 16-aligned
constexpr std::size_t header_bytes = 32;         // 28 bytes of fields, padded to a paragraph

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) fail("usage: mz_exe IN.elf OUT.exe");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) fail(std::string(argv[1]) + ": cannot open it");
    const std::vector<std::uint8_t> elf((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
    if (elf.size() < 52 || std::memcmp(elf.data(),
                                       "\x7F"
                                       "ELF\x01\x01",
                                       6) != 0)
        fail(std::string(argv[1]) + ": not a 32-bit little-endian ELF file");
    if (get16(elf, 16) != 2 || get16(elf, 18) != 3)
        fail(std::string(argv[1]) + ": not an i386 executable");
    const std::uint32_t entry = get32(elf, 24), phoff = get32(elf, 28);
    const std::uint16_t phentsize = get16(elf, 42), phnum = get16(elf, 44);

    std::vector<std::uint8_t> image;
    std::uint32_t memory_end = 0;
    for (std::uint16_t i = 0; i < phnum; ++i) {
        const std::size_t ph = phoff + std::size_t(i) * phentsize;
        if (get32(elf, ph) != 1) continue;  // PT_LOAD only
        const std::uint32_t offset = get32(elf, ph + 4), vaddr = get32(elf, ph + 8);
        const std::uint32_t filesz = get32(elf, ph + 16), memsz = get32(elf, ph + 20);
        if (std::uint64_t(vaddr) + memsz > segment_limit)
            fail("a segment reaches past 64 KiB (" + std::to_string(vaddr + memsz) + ")");
        if (std::uint64_t(offset) + filesz > elf.size()) fail("a segment lies past the file's end");
        if (filesz != 0) {
            if (image.size() < vaddr + filesz) image.resize(vaddr + filesz, 0);
            std::copy(elf.begin() + offset, elf.begin() + offset + filesz, image.begin() + vaddr);
        }
        if (vaddr + memsz > memory_end) memory_end = vaddr + memsz;
    }
    if (image.empty()) fail("nothing to load");
    if (entry >= image.size()) fail("the entry point is not in the image");
    memory_end = (memory_end + 15) & ~15u;
    if (memory_end > segment_limit) fail("the program does not fit in one 64 KiB segment");

    const std::size_t file_bytes = header_bytes + image.size();
    std::vector<std::uint8_t> exe(header_bytes, 0);
    exe[0] = 'M';
    exe[1] = 'Z';
    put16(exe, 0x02, file_bytes % 512);
    put16(exe, 0x04, (file_bytes + 511) / 512);
    put16(exe, 0x06, 0);                                      // relocations
    put16(exe, 0x08, header_bytes / 16);                      // header paragraphs
    put16(exe, 0x0A, (memory_end - image.size() + 15) / 16);  // extra paragraphs needed
    put16(exe, 0x0C, 0xFFFF);                                 // and wanted: all there is
    put16(exe, 0x0E, 0);                                      // SS
    put16(exe, 0x10, memory_end);                             // SP: the top of the stack
    put16(exe, 0x12, 0);                                      // checksum, unused
    put16(exe, 0x14, entry);                                  // IP
    put16(exe, 0x16, 0);                                      // CS
    put16(exe, 0x18, 0x1C);                                   // relocation table
    put16(exe, 0x1A, 0);                                      // overlay
    exe.insert(exe.end(), image.begin(), image.end());

    const std::string temp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(exe.data()), std::streamsize(exe.size()));
        if (!out.flush()) fail(temp + ": cannot write it");
    }
    if (std::rename(temp.c_str(), argv[2]) != 0) fail(std::string(argv[2]) + ": cannot replace it");
    std::printf("%s: %zu bytes, near segment %u bytes (image %zu, .bss and stack %zu)\n", argv[2],
                exe.size(), unsigned(memory_end), image.size(), memory_end - image.size());
    return 0;
}
