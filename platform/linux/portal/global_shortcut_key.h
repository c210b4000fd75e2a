#pragma once
// The start/stop key as a desktop-wide shortcut of the global-shortcuts portal: one shortcut that
// starts and stops the clicks, F9 as its preferred trigger. The desktop shows it to the user and may
// give it another key, or none (F9 taken by another shortcut, or cleared by the user). Its Activated and
// Deactivated signals drive the key's state, which the 100 ms poll reads. Nothing waits. The shortcut
// is F9 only once the desktop holds it under F9; where the desktop gives it another key, no key, or
// binds nothing, the program says so once on stderr and the caller reads F9 the X11 way as well.
#include "platform/linux/portal/dbus_signal_relay.h"
#include "platform/linux/portal/portal_session.h"
#include "platform/linux/portal/shortcut_key_state.h"

#include <QDBusConnection>
#include <QString>

#include <memory>
#include <optional>

namespace tavrel::linuxqt {

class GlobalShortcutKey {
public:
    explicit GlobalShortcutKey(QDBusConnection bus);

    // Starts asking the desktop; the answer comes later.
    void begin();
    // Whether the shortcut's key is down at this poll.
    bool poll();
    // Whether the desktop holds the shortcut under F9 in this session: its signals alone are then F9.
    bool isF9() const { return live_ && trigger_ && isF9Trigger(*trigger_); }
    // The session is lost (its portal went): closed on the desktop, a pause before asking again dropped,
    // the key up, until begin() asks anew.
    void suspend();

    // Whether a shortcut's trigger as the desktop describes it ("F9", "Shift+F9") is the F9 key.
    static bool isF9Trigger(const QString& trigger);

private:
    void ask();
    void listUnlessHeld(const QVariantMap& created);
    void bind();
    // Asks a second session what the desktop holds after a bind.
    void checkBound();
    void held(const QString& trigger);
    void bindsNoKey(const char* why);
    void signalled(const QDBusMessage& signal, bool activated);
    // The session ended: the key is up from now on.
    void lost();
    void say(const QString& notice);

    QDBusConnection bus_;
    PortalSession session_;
    PortalSession second_; // opened after a bind, to read what the desktop holds
    ShortcutKeyState state_;
    bool live_ = false;
    std::optional<QString> trigger_; // the key the desktop holds the shortcut under, empty for none
    QString said_;                   // the last notice given, said again only when it changes
    int triesLeft_ = 0;
    unsigned round_ = 0; // which begin() a pause before asking again belongs to
    QObject context_;    // the pause's timer
    std::unique_ptr<DBusSignalRelay> keySignals_;
};

} // namespace tavrel::linuxqt
