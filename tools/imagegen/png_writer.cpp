// PNG layout as the W3C PNG recommendation describes it; zlib and deflate as in RFC 1950 and RFC 1951.
#include "png_writer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrel::imagegen {
namespace {

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

std::uint32_t crc32(const std::vector<unsigned char>& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const unsigned char b : bytes) {
        c = kCrcTable[(c ^ b) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const std::vector<unsigned char>& bytes) {
    constexpr std::uint32_t mod = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const unsigned char byte : bytes) {
        a = (a + byte) % mod;
        b = (b + a) % mod;
    }
    return b << 16 | a;
}

// A chunk is its length, then type and data, then a CRC over type and data.
void writeChunk(ByteWriter& out, std::string_view type, const std::vector<unsigned char>& data) {
    ByteWriter body;
    for (const char c : type) {
        body.u8(static_cast<unsigned char>(c));
    }
    body.append(data);
    out.u32be(static_cast<std::uint32_t>(data.size()));
    out.append(body.bytes());
    out.u32be(crc32(body.bytes()));
}

// A zlib stream made of stored deflate blocks: larger than real compression, but a few lines long and
// obviously deterministic.
std::vector<unsigned char> zlibStored(const std::vector<unsigned char>& raw) {
    constexpr std::size_t maxBlock = 65535;
    ByteWriter z;
    z.u8(0x78); // deflate, 32 KiB window
    z.u8(0x01); // no preset dictionary, lowest level; 0x7801 is a multiple of 31 as the header check needs
    std::size_t pos = 0;
    do {
        const std::size_t len = raw.size() - pos < maxBlock ? raw.size() - pos : maxBlock;
        const bool last = pos + len == raw.size();
        z.u8(last ? 1u : 0u); // BFINAL, BTYPE = 00 (stored)
        z.u16le(static_cast<std::uint32_t>(len));
        z.u16le(static_cast<std::uint32_t>(~len & 0xFFFFu));
        for (std::size_t i = 0; i < len; ++i) {
            z.u8(raw[pos + i]);
        }
        pos += len;
    } while (pos < raw.size());
    z.u32be(adler32(raw));
    return z.release();
}

} // namespace

std::vector<unsigned char> encodePng(const Picture& picture) {
    ByteWriter out;
    for (const unsigned char b : {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}) {
        out.u8(b);
    }

    ByteWriter header;
    header.u32be(static_cast<std::uint32_t>(picture.width));
    header.u32be(static_cast<std::uint32_t>(picture.height));
    header.u8(8); // bits per channel
    header.u8(6); // colour type: RGBA
    header.u8(0); // compression: deflate
    header.u8(0); // filter method 0
    header.u8(0); // not interlaced
    writeChunk(out, "IHDR", header.bytes());

    ByteWriter raw;
    for (int y = 0; y < picture.height; ++y) {
        raw.u8(0); // filter type None for every row
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p =
                picture.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                             static_cast<std::size_t>(x)];
            raw.u8(redOf(p));
            raw.u8(greenOf(p));
            raw.u8(blueOf(p));
            raw.u8(alphaOf(p));
        }
    }
    writeChunk(out, "IDAT", zlibStored(raw.bytes()));
    writeChunk(out, "IEND", {});
    return out.release();
}

} // namespace tavrel::imagegen
