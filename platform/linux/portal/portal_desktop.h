#pragma once
// The desktop services of a Wayland session through the XDG desktop portals, on a connection of the
// program's own: the program names itself (the bus starts the portal where the session has one that is
// not running yet), learns whether the desktop has remote control, and, once begun, asks for clicks
// through RemoteDesktop and F9 through GlobalShortcuts without waiting. Until the desktop grants them,
// and when it refuses, lacks them or closes the session, every call goes the X11 way; unless the desktop
// holds the shortcut under F9, the F9 key map of X11 is read as well, so F9 also works wherever it worked
// before (a key the key map shows down when the shortcut stops being the key counts once released:
// KeyMapHandOver). When the portal or the desktop's portal backend leaves the bus, the sessions are lost
// with it (a backend started again knows none of them, and the frontend goes on answering for it): the
// clicks go the X11 way from the next event and the desktop is asked again, a portal started anew once it
// has been told the program's name.
#include "platform/linux/portal/app_id_registry.h"
#include "platform/linux/portal/dbus_signal_relay.h"
#include "platform/linux/portal/global_shortcut_key.h"
#include "platform/linux/portal/key_map_hand_over.h"
#include "platform/linux/portal/portal_connection.h"
#include "platform/linux/portal/remote_desktop_clicker.h"
#include "platform/linux/x11/clicks_elsewhere_desktop.h"

#include <QDBusPendingCallWatcher>

#include <memory>

namespace tavrel::linuxqt {

class PortalDesktop : public ClicksElsewhereDesktop {
public:
    // What the desktop is known to offer.
    enum class Availability {
        Unknown, // not answered yet
        Absent,  // no portal, or one without remote control
        Present, // a portal with remote control
    };

    // The X11 desktop must outlive this one. The parent window names the window the desktop's questions
    // belong over. Names the program at once; nothing more is asked until begin().
    PortalDesktop(X11Desktop& x11, PortalConnection connection, std::optional<RestoreTokenStore> tokens,
                  RemoteDesktopClicker::ParentWindow parent);

    Availability availability() const { return availability_; }
    // Runs the event loop until the availability is known, at most the given time.
    void waitUntilKnown(int timeoutMs);
    // From now on the sessions are asked for (once the desktop is known to have them), and what the
    // desktop answers is said on stderr: the caller has said which services it chose.
    void begin();

    void button(toolkit::ButtonEvent event) override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;

private:
    void tellName();
    void named(const portal::RegistryAnswer& answer);
    void probed(std::optional<unsigned> version);
    void known(Availability availability);
    void portalLeft(const QString& name);
    void resume();

    PortalConnection connection_; // first: closed after everything that uses it
    DBusSignalRelay namesLeaving_;
    RemoteDesktopClicker clicker_;
    GlobalShortcutKey shortcut_;
    KeyMapHandOver keyMap_;
    Availability availability_ = Availability::Unknown;
    bool begun_ = false;
    QString refusal_; // the portals' refusal of the name, said once begun
    int asksLeft_;
    bool gaveUp_ = false; // the portal left too often: the clicks stay on X11
    bool frontendLeftWhileNaming_ = false;
    std::unique_ptr<portal::AppIdRegistration> naming_; // pending while the portal is told the name
    std::unique_ptr<QDBusPendingCallWatcher> probe_;
    std::function<void()> whenKnown_;
};

} // namespace tavrel::linuxqt
