#pragma once
// Encodes pictures as one Windows .ico file.
#include "picture.h"

#include <span>
#include <vector>

namespace tavrel::imagegen {

// Each picture goes in twice: as a 256-colour image, for displays and tools that want a palette, and as
// a 32-bit BGRA image. The 256-colour version uses a palette of the 256 grey levels, so the pictures must
// be grey only (R = G = B); anything else throws std::invalid_argument.
std::vector<unsigned char> encodeIco(std::span<const Picture> pictures);

} // namespace tavrel::imagegen
