#pragma once
// The program's own connection to the X server, closed when it goes out of scope. Kept apart from Qt's
// connection so that the desktop services never share a queue with the widgets.
#include <memory>

struct _XDisplay; // Xlib's Display, declared here so that no X11 header reaches a Qt translation unit

namespace tavrel::linuxqt {

struct DisplayCloser {
    void operator()(_XDisplay* display) const;
};

using XDisplayPtr = std::unique_ptr<_XDisplay, DisplayCloser>;

// Opens the display named by DISPLAY; null when it is not set or cannot be opened.
XDisplayPtr openDisplay();

} // namespace tavrel::linuxqt
