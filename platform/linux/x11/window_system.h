#pragma once
// What the window system itself says of a top-level window of the program, asked of the X server at the
// moment it matters. Qt learns a window's state only when it handles the window manager's events, and
// reads the state as it is by then: a minimise and a restore that both happen while a handler holds the
// thread reach Qt as no change at all, and Qt keeps believing the window minimised. No X11 or Qt header
// here, so both sides can include it.
namespace tavrel::linuxqt {

using NativeWindow = unsigned long; // an X window id

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Whether the window manager keeps the window iconified now (its WM_STATE).
    virtual bool iconic(NativeWindow window) = 0;
    // Whether an event Qt received (an xcb event) tells that the window manager changed a window's
    // WM_STATE: the moment to ask iconic() again.
    virtual bool isStateChange(const void* nativeEvent) const = 0;
    // Whether an event Qt received is the user's pointer or keys at a window: proof that the window is
    // on screen, whatever the program asked of the window manager and it has not done yet (or never does,
    // as a tiling window manager never minimises).
    virtual bool isUserInput(const void* nativeEvent) const = 0;
    // Asks the window manager to bring the window back and give it the keyboard, stamped with the
    // server's time now. A window manager that prevents focus stealing compares that time with the user's
    // last action. Qt would stamp it with the time of the last event the program received; input that went
    // elsewhere since (keys pressed in other programs, the program's own clicks through a portal) makes
    // that time older than the user's last action, and the request is refused, the window left iconified.
    virtual void activate(NativeWindow window) = 0;
    // Whether an event Qt received tells that the window was mapped: the window is on the server then for
    // certain, and the pointer can be followed over it.
    virtual bool isMapping(const void* nativeEvent) const = 0;
    // Follows the pointer over the window from now on, placing it once (a few round trips: never from a
    // click tick). A window followed already is left as it is.
    virtual void followPointer(NativeWindow window) = 0;
    // The followed window the pointer is in now, or 0, from the crossings the server has reported by now:
    // no round trip.
    virtual NativeWindow windowWithPointer() = 0;
};

} // namespace tavrel::linuxqt
