#pragma once
// "Start or stop the clicks", asked of the running program over the session bus (`tavrel --toggle`, which
// a desktop's own key binding can run). The request comes to the program as one F9 press: the key counts
// as down for the one poll that sees it, and the program decides what the press does, as for the key.
// Only the user's own session reaches it: the bus is the session bus, which takes only the user's own
// processes (and root's), and a caller of another user is turned away.
#include "platform/linux/portal/shortcut_key_state.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>

namespace tavrel::linuxqt {

class ToggleRequests : public QDBusVirtualObject {
public:
    // Takes the program's own name on the bus and its object there; says on stderr when it cannot.
    explicit ToggleRequests(QDBusConnection bus);
    ~ToggleRequests() override;
    ToggleRequests(const ToggleRequests&) = delete;
    ToggleRequests& operator=(const ToggleRequests&) = delete;

    // Whether a start or stop was asked for this poll.
    bool poll() { return asked_.poll(); }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection bus_;
    QString name_;
    // A request is a press whose release never comes: it counts for one poll.
    ShortcutKeyState asked_;
};

} // namespace tavrel::linuxqt
