#pragma once
// What the program says on stderr when its clicks go the X11 way on a Wayland session: they then reach
// XWayland windows only, and the user is told why, once for each time it happens.
#include <cstdio>
#include <string_view>

namespace tavrel::linuxqt {

inline void sayClicksGoTheX11Way(std::string_view why) {
    std::fprintf(stderr, "tavrel: the clicks go the X11 way and reach XWayland windows only: %.*s\n",
                 static_cast<int>(why.size()), why.data());
}

} // namespace tavrel::linuxqt
