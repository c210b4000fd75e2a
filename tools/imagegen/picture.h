#pragma once
// A drawn picture held in memory, shared by the drawing code and the file encoders.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavrel::imagegen {

// Pixels are 0xAARRGGBB, row by row from the top-left corner: the layout toolkit::Image expects, so the
// embedded arrays can be written out unchanged.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

constexpr std::uint8_t alphaOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 24);
}
constexpr std::uint8_t redOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 16);
}
constexpr std::uint8_t greenOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 8);
}
constexpr std::uint8_t blueOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p);
}

// Appends integers to a byte buffer one byte at a time, so the files come out the same on any host
// whatever its endianness or struct packing.
class ByteWriter {
public:
    void u8(std::uint32_t v) { bytes_.push_back(static_cast<unsigned char>(v & 0xFFu)); }
    void u16le(std::uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32le(std::uint32_t v) {
        u16le(v);
        u16le(v >> 16);
    }
    void u32be(std::uint32_t v) {
        u8(v >> 24);
        u8(v >> 16);
        u8(v >> 8);
        u8(v);
    }
    void append(const std::vector<unsigned char>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
    }

    std::size_t size() const { return bytes_.size(); }
    const std::vector<unsigned char>& bytes() const { return bytes_; }
    std::vector<unsigned char> release() { return std::move(bytes_); }

private:
    std::vector<unsigned char> bytes_;
};

} // namespace tavrel::imagegen
