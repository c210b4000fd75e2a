#pragma once
// The desktop services of a Wayland session: clicks through the remote-desktop portal and F9 through
// the global-shortcuts portal, asked for at start-up without waiting. Until the desktop grants them,
// and when it refuses, lacks them or closes the session, every call goes the X11 way; until the desktop
// holds the shortcut, the F9 key map of X11 is read as well, so F9 also works wherever it worked
// before (a key the key map shows down when the shortcut stops being the key counts once released:
// KeyMapHandOver). When the portal or the desktop's portal backend leaves the bus, the sessions are lost with
// it (a backend started again knows none of them, and the frontend goes on answering for it): the clicks go
// the X11 way from the next event and the desktop is asked again.
#include "platform/linux/portal/global_shortcut_key.h"
#include "platform/linux/portal/key_map_hand_over.h"
#include "platform/linux/portal/remote_desktop_clicker.h"
#include "platform/linux/x11/clicks_elsewhere_desktop.h"

#include "platform/linux/portal/dbus_signal_relay.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>

#include <memory>

namespace tavrel::linuxqt {

class PortalDesktop : public ClicksElsewhereDesktop {
public:
    // The X11 desktop must outlive this one. The parent window names the window the desktop's questions
    // belong over.
    PortalDesktop(X11Desktop& x11, const QDBusConnection& bus, std::optional<RestoreTokenStore> tokens,
                  RemoteDesktopClicker::ParentWindow parent);

    void button(toolkit::ButtonEvent event) override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;

private:
    void portalLeft(const QString& name);

    QDBusConnection bus_;
    DBusSignalRelay namesLeaving_;
    RemoteDesktopClicker clicker_;
    GlobalShortcutKey shortcut_;
    KeyMapHandOver keyMap_;
    int asksLeft_;
    std::unique_ptr<QDBusPendingCallWatcher> naming_; // the name given again to a portal started anew
};

} // namespace tavrel::linuxqt
