#include "platform/win32/win_picture.h"

#include <cstring>

namespace tavrel::win32 {

DibPicture::DibPicture(const toolkit::Image& image) : width_(image.width), height_(image.height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_; // top row first, as the picture is stored
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (bitmap_ && bits != nullptr && image.pixels.size() >= count) {
        // 0xAARRGGBB in memory is blue, green, red, alpha: the layout of a 32-bit DIB.
        std::memcpy(bits, image.pixels.data(), count * sizeof(std::uint32_t));
    }
}

void DibPicture::draw(HDC target, const RECT& into) const {
    if (!bitmap_) {
        return;
    }
    UniqueDc memory(::CreateCompatibleDC(target));
    Selected picture(memory.get(), bitmap_.get());
    const int w = into.right - into.left;
    const int h = into.bottom - into.top;
    if (w == width_ && h == height_) {
        ::BitBlt(target, into.left, into.top, w, h, memory.get(), 0, 0, SRCCOPY);
    } else {
        ::SetStretchBltMode(target, COLORONCOLOR);
        ::StretchBlt(target, into.left, into.top, w, h, memory.get(), 0, 0, width_, height_, SRCCOPY);
    }
}

} // namespace tavrel::win32
