#pragma once
// Where the XDG desktop portals live on the session bus, and the names a request of this program takes
// there. A request's Response comes on an object whose path the caller can predict from its own unique
// bus name and the handle token it chose, so it subscribes before it calls.
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tavrel::linuxqt::portal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString remoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
inline const QString globalShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
inline const QString request = QStringLiteral("org.freedesktop.portal.Request");
inline const QString session = QStringLiteral("org.freedesktop.portal.Session");

// The Response codes of a request.
constexpr unsigned responseSuccess = 0;
constexpr unsigned responseCancelled = 1; // the user said no
constexpr unsigned responseOther = 2;     // anything else, the portal's own failures among them

// The path of the Request object the portal makes for a call carrying this handle token.
QString requestPath(const QDBusConnection& bus, const QString& handleToken);

// The session handle in a CreateSession answer: a string in current portals, an object path in older
// ones; nothing when it is missing or not a valid path.
std::optional<QDBusObjectPath> sessionHandle(const QVariantMap& results);

// Hands out handle and session tokens, unique within this program's bus connection as long as each
// user of the portals has its own prefix.
class Tokens {
public:
    explicit Tokens(const char* prefix) : prefix_(QLatin1String(prefix)) {}
    QString next(const char* what);

private:
    QString prefix_;
    unsigned count_ = 0;
};

} // namespace tavrel::linuxqt::portal
