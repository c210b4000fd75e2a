/*
 * Predicts the object path a portal request answers on, reads the session handle from a
 * CreateSession answer, and makes the tokens that name requests and sessions.
 */
#include "platform/linux/portal/portal_bus.h"

#include <QDBusArgument>
#include <QVariant>

namespace tavrel::linuxqt::portal {

QString requestPath(const QDBusConnection& bus, const QString& handleToken) {
    // ":1.42" becomes "1_42".
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':'))) {
        sender.remove(0, 1);
    }
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return objectPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + handleToken;
}

std::optional<QDBusObjectPath> sessionHandle(const QVariantMap& results) {
    const QVariant value = results.value(QStringLiteral("session_handle"));
    QString path;
    // Just these two exact types fill the path; a missing entry or another type leaves it empty
    // and ends as nullopt.
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>()) {
        path = value.value<QDBusObjectPath>().path();
    } else if (value.userType() == QMetaType::QString) {
        path = value.toString();
    }
    const QDBusObjectPath handle(path);
    if (path.isEmpty() || handle.path().isEmpty()) {
        return std::nullopt; // QDBusObjectPath keeps no invalid path
    }
    return handle;
}

QString Tokens::next(const char* what) {
    // One count serves every kind: with prefix "remote", asking for "session" and then "create"
    // gives tavrel_remote_session_1 and tavrel_remote_create_2.
    return QStringLiteral("tavrel_%1_%2_%3").arg(prefix_, QLatin1String(what)).arg(++count_);
}

} // namespace tavrel::linuxqt::portal
