// A directory of its own for each test that writes files, removed with everything in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host_test {

class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::string write_gzip(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::string> names() const;  // sorted

private:
    std::string dir_;
};

std::vector<std::uint8_t> read_file(const std::string& path);

}  // namespace host_test
