#pragma once
// Which window of the program the pointer is in, as the X server reports the pointer's crossings: the
// server sends an event when the pointer enters or leaves a watched window, also when a window is mapped
// or unmapped under it or covered by another, so a click tick learns the place from the events already
// on the connection, without a round trip. Each window is placed once when it is watched, by asking the
// server (off the click's path: when Qt has made the window, from the event loop). On XWayland the place
// is XWayland's own idea of the pointer, which an X client's warp can leave on a window while the
// compositor's pointer is over a native Wayland window.
#include "platform/linux/x11/window_system.h"

#include <map>

struct _XDisplay;

namespace tavrel::linuxqt {

class PointerCrossings {
public:
    // The display connection must outlive this.
    explicit PointerCrossings(_XDisplay& display) : display_(display) {}

    // Watches a window from now on, placing the pointer once.
    void watch(NativeWindow window);
    // The watched window the pointer is in now, or 0, from the crossings that have come by now.
    NativeWindow windowWithPointer();

private:
    void takeCrossings();

    _XDisplay& display_;
    std::map<NativeWindow, bool> inside_;
};

} // namespace tavrel::linuxqt
