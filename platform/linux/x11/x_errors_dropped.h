#pragma once
// The X errors of the requests made in a scope, dropped instead of ending the program as Xlib's default
// handler would: those requests may name a window that its owner destroyed meanwhile (Qt re-creates a
// window to change some of its flags; another program's window goes at any time).
#include <X11/Xlib.h>

namespace tavrel::linuxqt {

class ErrorsDropped {
public:
    explicit ErrorsDropped(Display& display) : display_(display) {
        XSync(&display_, False);
        previous_ = XSetErrorHandler(drop);
    }
    ~ErrorsDropped() {
        XSync(&display_, False);
        XSetErrorHandler(previous_);
    }
    ErrorsDropped(const ErrorsDropped&) = delete;
    ErrorsDropped& operator=(const ErrorsDropped&) = delete;

private:
    static int drop(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

    Display& display_;
    XErrorHandler previous_ = nullptr;
};

} // namespace tavrel::linuxqt
