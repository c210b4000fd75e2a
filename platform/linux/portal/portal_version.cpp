/*
 * Reads the version property of a portal interface through an asynchronous Properties.Get and
 * passes it on as a number, or as nullopt when the call fails or the value does not convert.
 * PortalSession takes nullopt to mean that the desktop lacks the interface.
 */
#include "platform/linux/portal/portal_version.h"

#include "platform/linux/portal/portal_bus.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace tavrel::linuxqt::portal {

std::unique_ptr<QDBusPendingCallWatcher> askVersion(const QDBusConnection& bus, const QString& interface,
                                                    VersionAnswer answer) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << QStringLiteral("version");
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(get));
    // Connecting after the call was sent is not too late, since the watcher emits finished from
    // the event loop.
    QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, watcher.get(),
                     [answer = std::move(answer)](QDBusPendingCallWatcher* done) {
                         const QDBusPendingReply<QDBusVariant> reply = *done;
                         if (reply.isError()) {
                             answer(std::nullopt);
                             return;
                         }
                         bool ok = false;
                         // Get wraps the property in a variant, which is unwrapped before the
                         // conversion; ok tells a real 0 from a failed conversion.
                         const unsigned version = reply.value().variant().toUInt(&ok);
                         answer(ok ? std::optional<unsigned>(version) : std::nullopt);
                     });
    return watcher;
}

} // namespace tavrel::linuxqt::portal
