#include "platform/linux/portal/app_id_registry.h"

#include "platform/linux/portal/portal_bus.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace tavrel::linuxqt::portal {

RegistryAnswer registerAppId(const QDBusConnection& bus, int timeoutMs) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath,
                                                       QStringLiteral("org.freedesktop.host.portal.Registry"),
                                                       QStringLiteral("Register"));
    call << appId << QVariantMap{};
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return {Registration::Named, {}};
    }
    // No portal on the bus (not started for this), or one without a registry: the program stays nameless
    // without a word. Any other error is the portal's refusal of the name.
    static const QStringList missing{
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
        QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
    };
    if (missing.contains(reply.errorName())) {
        return {Registration::Missing, {}};
    }
    return {Registration::Refused, reply.errorMessage()};
}

} // namespace tavrel::linuxqt::portal
