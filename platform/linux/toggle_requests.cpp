#include "platform/linux/toggle_requests.h"

#include "platform/linux/toggle_bus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tavrel::linuxqt {

bool toggle::sessionBusThere() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && runtime[0] != '\0' &&
           QFileInfo(QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("bus"))).exists();
}

ToggleRequests::ToggleRequests(QDBusConnection bus)
    : bus_(std::move(bus)),
      name_(toggle::instancePrefix + QString::number(QCoreApplication::applicationPid())) {
    if (!bus_.registerVirtualObject(toggle::objectPath, this) || !bus_.registerService(name_)) {
        std::fprintf(stderr,
                     "tavrel: tavrel --toggle cannot reach this program (the session bus refused %s)\n",
                     qPrintable(name_));
    }
}

ToggleRequests::~ToggleRequests() {
    bus_.unregisterService(name_);
    bus_.unregisterObject(toggle::objectPath);
}

QString ToggleRequests::introspect(const QString& /*path*/) const {
    return QStringLiteral("<interface name=\"%1\"><method name=\"%2\"/></interface>")
        .arg(toggle::interface, toggle::method);
}

bool ToggleRequests::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage || message.member() != toggle::method ||
        (!message.interface().isEmpty() && message.interface() != toggle::interface)) {
        return false; // the bus library answers that there is no such method
    }
    // The session bus lets in only the user's processes and root's; root is not the user.
    const QDBusReply<uint> caller = connection.interface()->serviceUid(message.service());
    if (!caller.isValid() || caller.value() != ::getuid()) {
        connection.send(message.createErrorReply(
            QDBusError::AccessDenied,
            QStringLiteral("only the user's own session starts and stops the clicks")));
        return true;
    }
    asked_.activated();
    connection.send(message.createReply());
    return true;
}

} // namespace tavrel::linuxqt
