#pragma once
// The window system's word on the program's own X connection: a window's WM_STATE read from the server,
// the pointer's crossings of the program's windows, and activation requests stamped with the server's
// time now. That time comes from a small unmapped
// window of the program's own: a zero-length append to one of its properties makes the server report
// the change with its time (ICCCM 2.1).
#include "platform/linux/x11/pointer_crossings.h"
#include "platform/linux/x11/window_system.h"
#include "platform/linux/x11/x_display.h"

namespace tavrel::linuxqt {

class X11WindowSystem : public WindowSystem {
public:
    // The display connection must outlive this.
    explicit X11WindowSystem(_XDisplay& display);
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    bool iconic(NativeWindow window) override;
    bool isStateChange(const void* nativeEvent) const override;
    bool isUserInput(const void* nativeEvent) const override;
    void activate(NativeWindow window) override;
    bool isMapping(const void* nativeEvent) const override;
    void followPointer(NativeWindow window) override { pointer_.watch(window); }
    NativeWindow windowWithPointer() override { return pointer_.windowWithPointer(); }

private:
    unsigned long serverTime();

    _XDisplay& display_;
    unsigned long wmState_; // atoms
    unsigned long activeWindow_;
    unsigned long stamp_;
    NativeWindow clock_ = 0; // the window whose property changes tell the time; made on first use
    PointerCrossings pointer_;
};

} // namespace tavrel::linuxqt
