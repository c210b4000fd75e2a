#pragma once
// The start/stop key as a desktop-wide shortcut of the global-shortcuts portal: one shortcut that
// starts and stops the clicks, F9 as its preferred trigger. The desktop shows it to the user and may
// bind another key. Its Activated and Deactivated signals drive the key's state, which the 100 ms poll
// reads. Nothing waits; until the shortcut is bound, and when the portal is missing or binds nothing,
// the key is never reported down from here, and the program says so once on stderr.
#include "platform/linux/portal/dbus_signal_relay.h"
#include "platform/linux/portal/portal_session.h"
#include "platform/linux/portal/shortcut_key_state.h"

#include <QDBusConnection>

#include <memory>

namespace tavrel::linuxqt {

class GlobalShortcutKey {
public:
    explicit GlobalShortcutKey(QDBusConnection bus);

    // Starts asking the desktop; the answer comes later.
    void begin();
    // Whether the key is down at this poll.
    bool poll();
    // Whether the desktop holds the shortcut for this session: its signals are then the key.
    bool bound() const { return live_ && bound_; }
    // The session is over: the key is up from now on.
    void end();
    // Asks the desktop for a new session, the last one being lost with a portal that went.
    void askAgain();

private:
    void ask();
    void bindUnlessBound();
    void bind();
    void bound(const QVariantMap& results, const char* otherwise);
    void signalled(const QDBusMessage& signal, bool activated);

    QDBusConnection bus_;
    PortalSession session_;
    ShortcutKeyState state_;
    bool live_ = false;
    bool bound_ = false;
    bool toldUnbound_ = false;
    int triesLeft_ = 0;
    unsigned round_ = 0; // which begin() a pause before asking again belongs to
    QObject context_;    // the pause's timer
    std::unique_ptr<DBusSignalRelay> keySignals_;
};

} // namespace tavrel::linuxqt
