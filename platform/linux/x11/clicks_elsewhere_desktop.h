#pragma once
// A desktop whose clicks go another way than X11's (a desktop portal, a compositor's virtual pointer):
// the windows stay on X11 (XWayland), so their placement, the window under the pointer, the programs
// started, the sleep and, unless the other way knows the key better, the F9 state remain the X11 desktop's.
#include "platform/linux/x11/x11_desktop.h"

namespace tavrel::linuxqt {

class ClicksElsewhereDesktop : public toolkit::ButtonDesktop {
public:
    // The X11 desktop must outlive this one.
    explicit ClicksElsewhereDesktop(X11Desktop& x11) : x11_(x11) {}

    std::int16_t GetAsyncKeyState(int virtualKey) override { return x11_.GetAsyncKeyState(virtualKey); }
    void SetWindowPos(toolkit::WindowHandle window, toolkit::WindowHandle insertAfter, int x, int y, int cx,
                      int cy, std::uint32_t flags) final {
        x11_.SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
    }
    void ShellExecute(toolkit::WindowHandle owner, std::string_view operation, std::string_view file,
                      int showCommand) final {
        x11_.ShellExecute(owner, operation, file, showCommand);
    }
    void Shell(const toolkit::SystemCommand& command, int windowStyle) final {
        x11_.Shell(command, windowStyle);
    }
    void Sleep(int milliseconds) final { x11_.Sleep(milliseconds); }
    toolkit::WindowHandle WindowUnderPointer() final { return x11_.WindowUnderPointer(); }

protected:
    X11Desktop& x11() { return x11_; }

private:
    X11Desktop& x11_;
};

} // namespace tavrel::linuxqt
