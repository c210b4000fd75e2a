#pragma once
// Draws the program's pictures: the window icon and the indicator's two frames.
#include "picture.h"

namespace tavrel::imagegen {

// The window icon at `size` x `size` pixels (48, 32 or 16): a white mouse, tilted with its buttons to the
// upper left, on a dark-grey square with a light rim. Grey tones only, fully opaque.
Picture drawIcon(int size);

enum class ClickFlash { Shown, Hidden };

// One 20 x 20 indicator frame: the same mouse on a dark-grey field inside a one-pixel green border; with
// the flash shown, a green wedge lights the middle of the mouse where the buttons meet the body.
Picture drawIndicatorFrame(ClickFlash flash);

} // namespace tavrel::imagegen
