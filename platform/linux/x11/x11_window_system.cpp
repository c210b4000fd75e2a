#include "platform/linux/x11/x11_window_system.h"

#include "platform/linux/x11/x_errors_dropped.h"

#include <X11/Xlib.h>
#include <xcb/xproto.h>

#include <memory>

namespace tavrel::linuxqt {
namespace {

constexpr long iconicState = 3;     // WM_STATE's IconicState (ICCCM 4.1.3.1)
constexpr long fromApplication = 1; // _NET_ACTIVE_WINDOW's source indication: a program, not a pager
constexpr unsigned sendEventFlag = 0x80;

struct XFreeDeleter {
    void operator()(unsigned char* data) const {
        if (data != nullptr) {
            XFree(data);
        }
    }
};

Bool isChangeOf(Display* /*display*/, XEvent* event, XPointer window) {
    return event->type == PropertyNotify && event->xproperty.window == *reinterpret_cast<Window*>(window)
               ? True
               : False;
}

} // namespace

X11WindowSystem::X11WindowSystem(_XDisplay& display)
    : display_(display), wmState_(XInternAtom(&display, "WM_STATE", False)),
      activeWindow_(XInternAtom(&display, "_NET_ACTIVE_WINDOW", False)),
      stamp_(XInternAtom(&display, "_TAVREL_TIME_STAMP", False)), pointer_(display) {}

X11WindowSystem::~X11WindowSystem() {
    if (clock_ != 0) {
        XDestroyWindow(&display_, clock_);
        XFlush(&display_);
    }
}

bool X11WindowSystem::iconic(NativeWindow window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    int status = 0;
    {
        const ErrorsDropped dropped(display_);
        status = XGetWindowProperty(&display_, window, wmState_, 0, 1, False, wmState_, &type, &format,
                                    &count, &left, &data);
    }
    const std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    if (status != Success || type != wmState_ || format != 32 || count < 1 || data == nullptr) {
        return false; // no state: a window the window manager has not taken yet, or has withdrawn
    }
    // Xlib hands 32-bit items over as longs.
    return reinterpret_cast<const long*>(data)[0] == iconicState;
}

bool X11WindowSystem::isStateChange(const void* nativeEvent) const {
    const auto* event = static_cast<const xcb_generic_event_t*>(nativeEvent);
    if ((event->response_type & ~sendEventFlag) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    return static_cast<const xcb_property_notify_event_t*>(nativeEvent)->atom == wmState_;
}

bool X11WindowSystem::isUserInput(const void* nativeEvent) const {
    // Qt takes the pointer through XInput 2, whose events are all generic events, and the keys as the
    // core protocol's.
    switch (static_cast<const xcb_generic_event_t*>(nativeEvent)->response_type & ~sendEventFlag) {
    case XCB_KEY_PRESS:
    case XCB_BUTTON_PRESS:
    case XCB_GE_GENERIC:
        return true;
    default:
        return false;
    }
}

bool X11WindowSystem::isMapping(const void* nativeEvent) const {
    return (static_cast<const xcb_generic_event_t*>(nativeEvent)->response_type & ~sendEventFlag) ==
           XCB_MAP_NOTIFY;
}

void X11WindowSystem::activate(NativeWindow window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = activeWindow_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = fromApplication;
    event.xclient.data.l[1] = static_cast<long>(serverTime());
    event.xclient.data.l[2] = 0; // none of the program's windows is active while this one is iconified
    XSendEvent(&display_, DefaultRootWindow(&display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(&display_);
}

unsigned long X11WindowSystem::serverTime() {
    if (clock_ == 0) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        attributes.override_redirect = True;
        clock_ = XCreateWindow(&display_, DefaultRootWindow(&display_), -1, -1, 1, 1, 0, CopyFromParent,
                               InputOnly, CopyFromParent, CWEventMask | CWOverrideRedirect, &attributes);
    }
    XChangeProperty(&display_, clock_, stamp_, stamp_, 8, PropModeAppend, nullptr, 0);
    // This connection selects no other property changes, so the next one of this window is this append.
    XEvent event{};
    XIfEvent(&display_, &event, isChangeOf, reinterpret_cast<XPointer>(&clock_));
    return event.xproperty.time;
}

} // namespace tavrel::linuxqt
