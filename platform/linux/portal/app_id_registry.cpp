#include "platform/linux/portal/app_id_registry.h"

#include "platform/linux/portal/portal_bus.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace tavrel::linuxqt::portal {

namespace {

QDBusMessage registerCall() {
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath,
                                                       QStringLiteral("org.freedesktop.host.portal.Registry"),
                                                       QStringLiteral("Register"));
    call << appId << QVariantMap{};
    return call;
}

RegistryAnswer answerOf(const QDBusError& error) {
    if (!error.isValid()) {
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
    if (missing.contains(error.name())) {
        return {Registration::Missing, {}};
    }
    return {Registration::Refused, error.message()};
}

} // namespace

RegistryAnswer registerAppId(const QDBusConnection& bus, int timeoutMs) {
    QDBusMessage call = registerCall();
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    return answerOf(reply.type() == QDBusMessage::ErrorMessage ? QDBusError(reply) : QDBusError());
}

std::unique_ptr<QDBusPendingCallWatcher> registerAppIdAgain(const QDBusConnection& bus,
                                                            std::function<void(RegistryAnswer)> answer) {
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(registerCall()));
    QObject::connect(
        watcher.get(), &QDBusPendingCallWatcher::finished, watcher.get(),
        [answer = std::move(answer)](QDBusPendingCallWatcher* done) { answer(answerOf(done->error())); });
    return watcher;
}

} // namespace tavrel::linuxqt::portal
