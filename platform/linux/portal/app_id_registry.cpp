#include "platform/linux/portal/app_id_registry.h"

#include "platform/linux/names/app_id.h"
#include "platform/linux/portal/launch_unit.h"
#include "platform/linux/portal/portal_bus.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace tavrel::linuxqt::portal {

namespace {

// A portal started by this call takes about half a second to own its name; the bus's own limit for a
// start is far longer than a person waits.
constexpr int answerTimeoutMs = 25000;

} // namespace

RegistryAnswer registryAnswer(const QString& errorName, const QString& errorMessage,
                              const QString& launchedAs) {
    if (errorName.isEmpty()) {
        return {Registration::Named, {}};
    }
    // Nothing answers for the portal: the session has none, or the one it started failed or went.
    static const QStringList noPortal{
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.Spawn.ChildExited"),
        QStringLiteral("org.freedesktop.DBus.Error.Spawn.Failed"),
        QStringLiteral("org.freedesktop.DBus.Error.Spawn.ServiceNotFound"),
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
        QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
    };
    // A portal from before the registry.
    static const QStringList noRegistry{
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
    };
    if (noPortal.contains(errorName)) {
        return {Registration::NoPortal, {}};
    }
    if (noRegistry.contains(errorName)) {
        return {Registration::NoRegistry, {}};
    }
    // The portal knew the connection before it was named: by the unit the desktop launched the program in,
    // when that names the program's own entry, which is the name asked for.
    if (errorMessage.contains(QStringLiteral("already associated"), Qt::CaseInsensitive) &&
        launchedAs == appId) {
        return {Registration::Named, {}};
    }
    return {Registration::Refused, errorMessage.isEmpty() ? errorName : errorMessage};
}

QString refusalNotice(const RegistryAnswer& answer) {
    if (answer.registration != Registration::Refused) {
        return {};
    }
    QString notice = QStringLiteral("tavrel: the desktop portals did not take the app id %1 (%2)")
                         .arg(appId, answer.error);
    if (answer.error.contains(QStringLiteral("not found"), Qt::CaseInsensitive)) {
        notice +=
            QStringLiteral("; they know a program only by an installed desktop entry, %1.desktop").arg(appId);
    }
    return notice + QStringLiteral("; some desktops then bind no key for it");
}

AppIdRegistration::AppIdRegistration(const QDBusConnection& bus, Answered answered) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath,
                                                       QStringLiteral("org.freedesktop.host.portal.Registry"),
                                                       QStringLiteral("Register"));
    call << appId << QVariantMap{};
    // The bus starts the portal when the session can and it is not running yet.
    call.setAutoStartService(true);
    call_ = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, answerTimeoutMs));
    QObject::connect(call_.get(), &QDBusPendingCallWatcher::finished, call_.get(),
                     [answered = std::move(answered)](QDBusPendingCallWatcher* done) {
                         const QDBusError error = done->error();
                         answered(registryAnswer(error.isValid() ? error.name() : QString(), error.message(),
                                                 QString::fromStdString(ownLaunchAppId())));
                     });
}

} // namespace tavrel::linuxqt::portal
