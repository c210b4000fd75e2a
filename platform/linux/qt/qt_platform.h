#pragma once
// The native Linux realisation of the form toolkit: Qt widgets for the windows and controls, X11 for
// the desktop services and for the windows' state as the window manager has it, the monotonic clock for
// time. A QApplication must exist before it is made.
#include "platform/linux/qt/steady_clock.h"
#include "platform/linux/qt/toolkit_driver.h"
#include "platform/linux/qt/user_input_filter.h"
#include "platform/linux/timing/click_times_file.h"
#include "platform/linux/x11/x11_desktop.h"
#include "platform/linux/x11/x11_window_system.h"
#include "toolkit/application.h"
#include "toolkit/peers.h"

#include <functional>
#include <map>
#include <memory>

namespace tavrel::linuxqt {

class FormWindowPeer;

class QtPlatform : public toolkit::Platform, public ProgramWindows, public TickSource {
public:
    // The display connection serves the desktop services and must outlive the platform.
    QtPlatform(_XDisplay& display, SystemPrograms programs);
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    std::unique_ptr<toolkit::WindowPeer> createWindow(toolkit::Form& form) override;
    toolkit::Desktop& desktop() override { return replacement_ ? *replacement_ : desktop_; }
    const toolkit::Clock& clock() const override { return clock_; }
    void keepAbove(toolkit::WindowHandle window) override;
    toolkit::WindowHandle windowWithPointer() override;
    bool isMainWindow(toolkit::WindowHandle window) const override;
    // The program's window whose native window is this X window, or 0.
    toolkit::WindowHandle windowOf(unsigned long xWindow) const;
    std::optional<RunningTick> runningTick() const override;

    // The X11 services, which other desktop services may build on.
    X11Desktop& x11Desktop() { return desktop_; }
    // Desktop services in place of X11's, chosen before the program starts.
    void useDesktop(std::unique_ptr<toolkit::Desktop> desktop) { replacement_ = std::move(desktop); }

    // The application on this platform; user actions and timers reach it from now on.
    void attach(toolkit::Application& app) { driver_.attach(app); }
    // Runs the program's start through the driver, so that its timers are woken from then on.
    void start(const std::function<void()>& startProgram) { driver_.report(startProgram); }

    // The window of a form that has loaded, or null.
    FormWindowPeer* window(toolkit::WindowHandle handle) const;
    // The program's main window (the first with a title bar that is on screen) as the desktop portals
    // name windows, "x11:" and its X window id in hex; empty while there is none.
    QString portalWindowName() const;
    // Forgotten when the window's peer goes.
    void forget(toolkit::WindowHandle handle) { windows_.erase(handle); }

private:
    SteadyClock clock_;
    // Before the desktops that stamp their events in it, and after them at the end, when it is written.
    ClickTimesFile times_;
    X11Desktop desktop_;
    X11WindowSystem windowSystem_;
    std::unique_ptr<toolkit::Desktop> replacement_;
    ToolkitDriver driver_;
    UserInputFilter filter_;
    std::map<toolkit::WindowHandle, FormWindowPeer*> windows_;
    toolkit::WindowHandle nextHandle_ = 1;
};

} // namespace tavrel::linuxqt
