#pragma once
// The desktop services on X11: synthesised button events and the F9 state through XTest and the key
// map, always-on-top through the window system, programs started with posix_spawn and never through a
// shell.
#include "platform/linux/timing/click_times.h"
#include "platform/linux/x11/x_display.h"
#include "toolkit/desktop.h"

#include <string>

namespace tavrel::linuxqt {

// The program's windows as the desktop services need them; the windows' own layer knows them.
class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;
    // Keeps a window of the program above every ordinary window.
    virtual void keepAbove(toolkit::WindowHandle window) = 0;
    // The program's window the pointer is in now, as the window system has reported its crossings; 0 for
    // none.
    virtual toolkit::WindowHandle windowWithPointer() = 0;
    // Whether the window is the program's main window.
    virtual bool isMainWindow(toolkit::WindowHandle window) const = 0;
};

// The programs the desktop starts, by absolute path. Tests put harmless stand-ins here.
struct SystemPrograms {
    std::string systemctl = "/usr/bin/systemctl";
    std::string loginctl = "/usr/bin/loginctl";
    std::string urlOpener = "/usr/bin/xdg-open";
};

class X11Desktop : public toolkit::ButtonDesktop {
public:
    // The display connection and the click times must outlive the desktop.
    X11Desktop(_XDisplay& display, ProgramWindows& windows, ClickTimes& times, SystemPrograms programs = {});

    void button(toolkit::ButtonEvent event) override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    void SetWindowPos(toolkit::WindowHandle window, toolkit::WindowHandle insertAfter, int x, int y, int cx,
                      int cy, std::uint32_t flags) override;
    void ShellExecute(toolkit::WindowHandle owner, std::string_view operation, std::string_view file,
                      int showCommand) override;
    void Shell(const toolkit::SystemCommand& command, int windowStyle) override;
    void Sleep(int milliseconds) override;
    // From the crossings of the pointer that have reached the program: no round trip to the server.
    toolkit::WindowHandle WindowUnderPointer() override;

    // Where every way of clicking stamps its button events.
    ClickTimes& clickTimes() { return times_; }

private:
    _XDisplay& display_;
    ProgramWindows& windows_;
    ClickTimes& times_;
    SystemPrograms programs_;
    unsigned f9Keycode_;
    bool onMainWindow_ = false; // at the last question: said once each time the pointer comes onto it
};

} // namespace tavrel::linuxqt
