#pragma once
// Encodes a picture as a PNG file, for people to look at; nothing in the program reads these.
#include "picture.h"

#include <vector>

namespace tavrel::imagegen {

// 8-bit RGBA, no compression (stored deflate blocks) and no time or text chunks, so the bytes depend on
// the pixels alone.
std::vector<unsigned char> encodePng(const Picture& picture);

} // namespace tavrel::imagegen
