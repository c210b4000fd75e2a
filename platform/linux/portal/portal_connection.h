#pragma once
// The program's own connection to the session bus, for everything it asks of the desktop portals: its
// name (the host portal registry), RemoteDesktop, GlobalShortcuts and the clicks. The portals know a
// program outside a sandbox by the name it registers on a connection before its first portal call
// there. Qt's theme and services make portal calls of their own on the connection Qt shares
// (QDBusConnection::sessionBus()), so the program keeps its name and its sessions on a connection no
// one else uses. The connection is closed when this goes.
#include <QDBusConnection>
#include <QString>

#include <optional>

namespace tavrel::linuxqt {

class PortalConnection {
public:
    // A new connection to the session bus; nothing when there is none to connect to.
    static std::optional<PortalConnection> open();

    ~PortalConnection();
    PortalConnection(PortalConnection&& other) noexcept;
    PortalConnection& operator=(PortalConnection&&) = delete;
    PortalConnection(const PortalConnection&) = delete;
    PortalConnection& operator=(const PortalConnection&) = delete;

    QDBusConnection& bus() { return bus_; }

private:
    PortalConnection(QString name, QDBusConnection bus);

    QString name_; // empty once moved from
    QDBusConnection bus_;
};

} // namespace tavrel::linuxqt
