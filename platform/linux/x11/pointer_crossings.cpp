#include "platform/linux/x11/pointer_crossings.h"

#include "platform/linux/x11/x_errors_dropped.h"

#include <X11/Xlib.h>

namespace tavrel::linuxqt {
namespace {

constexpr long crossings = EnterWindowMask | LeaveWindowMask;

// Whether the pointer is in the window and nothing covers it there: the server's windows under the
// pointer, from the root down, pass through it (a window manager's frame, then the window inside it).
bool pointerIn(Display& display, Window window) {
    constexpr int deepest = 16;
    Window at = DefaultRootWindow(&display);
    for (int depth = 0; depth < deepest; ++depth) {
        Window root = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned buttons = 0;
        if (XQueryPointer(&display, at, &root, &child, &rootX, &rootY, &x, &y, &buttons) == False ||
            child == None) {
            return false; // on another screen, or the window is not on the way down
        }
        if (child == window) {
            return true;
        }
        at = child;
    }
    return false;
}

} // namespace

void PointerCrossings::watch(NativeWindow window) {
    if (window == 0 || inside_.contains(window)) {
        return;
    }
    const ErrorsDropped dropped(display_); // Qt may have re-created the window meanwhile
    XSelectInput(&display_, window, crossings);
    inside_[window] = pointerIn(display_, window);
    // Crossings that came before the answer are in the place just found.
    XEvent stale;
    while (XCheckWindowEvent(&display_, window, crossings, &stale) == True) {
    }
}

NativeWindow PointerCrossings::windowWithPointer() {
    takeCrossings();
    for (const auto& [window, inside] : inside_) {
        if (inside) {
            return window;
        }
    }
    return 0;
}

void PointerCrossings::takeCrossings() {
    // Only what has reached the connection: nothing is asked of the server.
    XEvent event;
    while (XCheckMaskEvent(&display_, crossings, &event) == True) {
        const XCrossingEvent& crossing = event.xcrossing;
        const auto found = inside_.find(crossing.window);
        if (found == inside_.end()) {
            continue;
        }
        if (crossing.type == EnterNotify) {
            found->second = true;
        } else if (crossing.detail != NotifyInferior && crossing.mode != NotifyGrab) {
            // Into a window inside this one, or a grab that took the pointer where it is, leaves it here.
            found->second = false;
        }
    }
}

} // namespace tavrel::linuxqt
