#include "platform/linux/x11/x_display.h"

#include <X11/Xlib.h>

namespace tavrel::linuxqt {

void DisplayCloser::operator()(_XDisplay* display) const {
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

XDisplayPtr openDisplay() {
    return XDisplayPtr(XOpenDisplay(nullptr));
}

} // namespace tavrel::linuxqt
