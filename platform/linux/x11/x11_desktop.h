#pragma once
// The desktop services on X11: synthesised button events and the F9 state through XTest and the key
// map, always-on-top through the window system, programs started with posix_spawn and never through a
// shell.
#include "platform/linux/x11/x_display.h"
#include "toolkit/desktop.h"

#include <string>

namespace tavrel::linuxqt {

// Keeps a window of the program above every ordinary window; the windows' own layer knows how.
class WindowStacking {
public:
    virtual ~WindowStacking() = default;
    virtual void keepAbove(toolkit::WindowHandle window) = 0;
};

// The programs the desktop starts, by absolute path. Tests put harmless stand-ins here.
struct SystemPrograms {
    std::string systemctl = "/usr/bin/systemctl";
    std::string loginctl = "/usr/bin/loginctl";
    std::string urlOpener = "/usr/bin/xdg-open";
};

class X11Desktop : public toolkit::ButtonDesktop {
public:
    // The display connection must outlive the desktop.
    X11Desktop(_XDisplay& display, WindowStacking& stacking, SystemPrograms programs = {});

    void button(toolkit::ButtonEvent event) override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    void SetWindowPos(toolkit::WindowHandle window, toolkit::WindowHandle insertAfter, int x, int y, int cx,
                      int cy, std::uint32_t flags) override;
    void ShellExecute(toolkit::WindowHandle owner, std::string_view operation, std::string_view file,
                      int showCommand) override;
    void Shell(const toolkit::SystemCommand& command, int windowStyle) override;
    void Sleep(int milliseconds) override;

private:
    _XDisplay& display_;
    WindowStacking& stacking_;
    SystemPrograms programs_;
    unsigned f9Keycode_;
};

} // namespace tavrel::linuxqt
