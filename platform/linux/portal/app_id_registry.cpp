#include "platform/linux/portal/app_id_registry.h"

#include "platform/linux/portal/portal_bus.h"

#include <QDBusError>
#include <QDBusMessage>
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
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownObject:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
        return {Registration::Missing, {}};
    default:
        return {Registration::Refused, reply.errorMessage()};
    }
}

} // namespace tavrel::linuxqt::portal
