#pragma once
// The desktop services of a Wayland session: clicks through the remote-desktop portal and F9 through
// the global-shortcuts portal, asked for at start-up without waiting. Until the desktop grants them,
// and when it refuses, lacks them or closes the session, every call goes the X11 way; the F9 key map of
// X11 is read as well, so F9 also works wherever it worked before. When the portal or the desktop's
// portal backend leaves the bus, the sessions are lost with it (a backend started again knows none of
// them, and the frontend goes on answering for it): the clicks go the X11 way from the next event and
// the desktop is asked again.
#include "platform/linux/portal/global_shortcut_key.h"
#include "platform/linux/portal/remote_desktop_clicker.h"
#include "platform/linux/x11/x11_desktop.h"

#include "platform/linux/portal/dbus_signal_relay.h"

#include <QDBusConnection>

namespace tavrel::linuxqt {

class PortalDesktop : public toolkit::ButtonDesktop {
public:
    // The X11 desktop must outlive this one. The parent window names the window the desktop's questions
    // belong over.
    PortalDesktop(X11Desktop& x11, const QDBusConnection& bus, std::optional<RestoreTokenStore> tokens,
                  RemoteDesktopClicker::ParentWindow parent);

    void button(toolkit::ButtonEvent event) override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    void SetWindowPos(toolkit::WindowHandle window, toolkit::WindowHandle insertAfter, int x, int y, int cx,
                      int cy, std::uint32_t flags) override {
        x11_.SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
    }
    void ShellExecute(toolkit::WindowHandle owner, std::string_view operation, std::string_view file,
                      int showCommand) override {
        x11_.ShellExecute(owner, operation, file, showCommand);
    }
    void Shell(const toolkit::SystemCommand& command, int windowStyle) override {
        x11_.Shell(command, windowStyle);
    }
    void Sleep(int milliseconds) override { x11_.Sleep(milliseconds); }

private:
    void portalLeft(const QString& name);

    X11Desktop& x11_;
    DBusSignalRelay namesLeaving_;
    RemoteDesktopClicker clicker_;
    GlobalShortcutKey shortcut_;
    int asksLeft_;
};

} // namespace tavrel::linuxqt
