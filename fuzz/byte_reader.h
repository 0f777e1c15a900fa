// A fuzzer's input read as a stream of arguments. Reads past the end give 0, so every
// input, however short, decodes to some sequence of calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

class byte_reader {
public:
    byte_reader(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

    bool empty() const { return at_ == end_; }
    std::uint8_t u8() { return at_ == end_ ? 0 : *at_++; }
    std::uint16_t u16() {
        const std::uint16_t lo = u8();
        return std::uint16_t(lo | u8() << 8);
    }
    std::int16_t i16() { return std::int16_t(u16()); }
    // Everything not read yet.
    std::string_view rest() {
        const std::string_view r(reinterpret_cast<const char*>(at_), std::size_t(end_ - at_));
        at_ = end_;
        return r;
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

}  // namespace fuzz
