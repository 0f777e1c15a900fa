/*
 * Gives a test a fresh directory under the system's temporary one and removes it with the object.
 * The writers put bytes there plain or gzipped and return the full path, ready for the loader
 * under test. Subdirectories must exist before a file is written into them.
 */
#include "tests/host/scratch_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace host_test {

namespace fs = std::filesystem;

scratch_dir::scratch_dir() {
    std::string pattern = (fs::temp_directory_path() / "host_raster_test_XXXXXX").string();
    // mkdtemp fills in the X's in place, hence the writable string.
    if (char* made = ::mkdtemp(pattern.data())) dir_ = made;
    EXPECT_FALSE(dir_.empty()) << "cannot make a scratch directory";
}

scratch_dir::~scratch_dir() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

std::string scratch_dir::write(const std::string& name,
                               const std::vector<std::uint8_t>& bytes) const {
    const std::string p = path(name);
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
}

std::string scratch_dir::write_gzip(const std::string& name,
                                    const std::vector<std::uint8_t>& bytes) const {
    const std::string p = path(name);
    gzFile out = gzopen(p.c_str(), "wb9");
    EXPECT_NE(out, nullptr);
    if (out) {
        // With no bytes, gzclose alone still leaves a valid stream that unpacks to nothing.
        if (!bytes.empty()) gzwrite(out, bytes.data(), unsigned(bytes.size()));
        gzclose(out);
    }
    return p;
}

std::vector<std::string> scratch_dir::names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir_)) all.push_back(entry.path().filename());
    // Directory order is unspecified.
    std::sort(all.begin(), all.end());
    return all;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace host_test
