/*
 * Opens one named connection to the session bus and closes it by that name; the object still
 * holding the name owns the connection.
 */
#include "platform/linux/portal/portal_connection.h"

#include <utility>

namespace tavrel::linuxqt {

std::optional<PortalConnection> PortalConnection::open() {
    const QString name = QStringLiteral("tavrel-portals");
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        return std::nullopt;
    }
    return PortalConnection(name, bus);
}

PortalConnection::PortalConnection(QString name, QDBusConnection bus)
    : name_(std::move(name)), bus_(std::move(bus)) {}

// std::exchange guarantees the source an empty name, so its destructor leaves open the connection
// that now belongs here.
PortalConnection::PortalConnection(PortalConnection&& other) noexcept
    : name_(std::exchange(other.name_, QString())), bus_(std::move(other.bus_)) {}

PortalConnection::~PortalConnection() {
    if (!name_.isEmpty()) {
        QDBusConnection::disconnectFromBus(name_);
    }
}

} // namespace tavrel::linuxqt
