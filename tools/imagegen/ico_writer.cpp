// The .ico layout: an ICONDIR, one 16-byte ICONDIRENTRY per image, then per image a BITMAPINFOHEADER DIB
// whose height counts both the colour (XOR) bitmap and the 1-bit transparency (AND) mask, both stored
// bottom row first with rows padded to 4 bytes.
#include "ico_writer.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace tavrel::imagegen {
namespace {

constexpr std::uint32_t kDibHeaderSize = 40;
constexpr std::uint32_t kDirHeaderSize = 6;
constexpr std::uint32_t kDirEntrySize = 16;

constexpr std::uint32_t rowBytes(int width, int bitsPerPixel) {
    const auto bits = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bitsPerPixel);
    return (bits + 31) / 32 * 4;
}

std::uint32_t pixelAt(const Picture& p, int x, int y) {
    return p
        .argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
}

std::uint8_t greyLevel(std::uint32_t p) {
    if (redOf(p) != greenOf(p) || greenOf(p) != blueOf(p)) {
        throw std::invalid_argument("icon pixel is not grey; the 256-colour image uses a grey palette");
    }
    return redOf(p);
}

// The AND mask: a set bit lets the background show through. Pixels that are mostly transparent count as
// transparent, since the 256-colour image has no partial transparency.
void writeAndMask(ByteWriter& out, const Picture& p) {
    const std::uint32_t padded = rowBytes(p.width, 1);
    for (int y = p.height - 1; y >= 0; --y) {
        std::uint32_t written = 0;
        std::uint32_t acc = 0;
        int nbits = 0;
        for (int x = 0; x < p.width; ++x) {
            acc = acc << 1 | (alphaOf(pixelAt(p, x, y)) < 128 ? 1u : 0u);
            if (++nbits == 8) {
                out.u8(acc);
                ++written;
                acc = 0;
                nbits = 0;
            }
        }
        if (nbits > 0) {
            out.u8(acc << (8 - nbits));
            ++written;
        }
        for (; written < padded; ++written) {
            out.u8(0);
        }
    }
}

std::vector<unsigned char> encodeDib(const Picture& p, int bitsPerPixel) {
    const std::uint32_t colourRow = rowBytes(p.width, bitsPerPixel);
    const std::uint32_t imageSize = (colourRow + rowBytes(p.width, 1)) * static_cast<std::uint32_t>(p.height);
    ByteWriter out;
    out.u32le(kDibHeaderSize);
    out.u32le(static_cast<std::uint32_t>(p.width));
    out.u32le(static_cast<std::uint32_t>(p.height) * 2); // colour bitmap and mask together
    out.u16le(1);                                        // planes
    out.u16le(static_cast<std::uint32_t>(bitsPerPixel));
    out.u32le(0); // BI_RGB, uncompressed
    out.u32le(imageSize);
    out.u32le(0); // horizontal resolution, unused
    out.u32le(0); // vertical resolution, unused
    out.u32le(0); // colours used: 0 means all 2^bitsPerPixel
    out.u32le(0); // important colours: all

    if (bitsPerPixel == 8) {
        for (std::uint32_t level = 0; level < 256; ++level) {
            out.u8(level); // blue
            out.u8(level); // green
            out.u8(level); // red
            out.u8(0);     // reserved
        }
    }
    for (int y = p.height - 1; y >= 0; --y) {
        std::uint32_t written = 0;
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t px = pixelAt(p, x, y);
            if (bitsPerPixel == 8) {
                out.u8(greyLevel(px));
                written += 1;
            } else {
                out.u8(blueOf(px));
                out.u8(greenOf(px));
                out.u8(redOf(px));
                out.u8(alphaOf(px));
                written += 4;
            }
        }
        for (; written < colourRow; ++written) {
            out.u8(0);
        }
    }
    writeAndMask(out, p);
    return out.release();
}

} // namespace

std::vector<unsigned char> encodeIco(std::span<const Picture> pictures) {
    struct Entry {
        const Picture* picture;
        int bitsPerPixel;
        std::vector<unsigned char> dib;
    };
    std::vector<Entry> entries;
    for (const Picture& p : pictures) {
        if (p.width < 1 || p.width > 256 || p.height < 1 || p.height > 256) {
            throw std::invalid_argument("icon images must be 1 to 256 pixels on each side");
        }
        // The 32-bit image first, so readers that take only the first image of a size get the best one.
        entries.push_back({&p, 32, encodeDib(p, 32)});
        entries.push_back({&p, 8, encodeDib(p, 8)});
    }

    ByteWriter out;
    out.u16le(0); // reserved
    out.u16le(1); // resource type: icon
    out.u16le(static_cast<std::uint32_t>(entries.size()));
    auto offset = static_cast<std::uint32_t>(kDirHeaderSize + kDirEntrySize * entries.size());
    for (const Entry& e : entries) {
        out.u8(e.picture->width == 256 ? 0u : static_cast<std::uint32_t>(e.picture->width));
        out.u8(e.picture->height == 256 ? 0u : static_cast<std::uint32_t>(e.picture->height));
        out.u8(0); // palette size: 0 for 256 colours or more
        out.u8(0); // reserved
        out.u16le(1);
        out.u16le(static_cast<std::uint32_t>(e.bitsPerPixel));
        out.u32le(static_cast<std::uint32_t>(e.dib.size()));
        out.u32le(offset);
        offset += static_cast<std::uint32_t>(e.dib.size());
    }
    for (const Entry& e : entries) {
        out.append(e.dib);
    }
    return out.release();
}

} // namespace tavrel::imagegen
