#pragma once
// The window system's word on the program's own X connection: a window's WM_STATE read from the server.
#include "platform/linux/x11/window_system.h"
#include "platform/linux/x11/x_display.h"

namespace tavrel::linuxqt {

class X11WindowSystem : public WindowSystem {
public:
    // The display connection must outlive this.
    explicit X11WindowSystem(_XDisplay& display);

    bool iconic(NativeWindow window) override;
    bool isStateChange(const void* nativeEvent) const override;

private:
    _XDisplay& display_;
    unsigned long wmState_; // the atom
};

} // namespace tavrel::linuxqt
