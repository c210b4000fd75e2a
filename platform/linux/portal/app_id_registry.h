#pragma once
// The program's name at the desktop portals. A program outside a sandbox is nameless there unless it
// names itself, before its first portal call on the connection, with the host portal registry; the name
// must be that of its installed desktop entry. GNOME binds shortcuts only for a named program, and the
// permissions a desktop keeps are kept under the name.
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QString>

#include <functional>
#include <memory>

namespace tavrel::linuxqt::portal {

// The app id, the name of the desktop entry the packages install (org.tavrel.Tavrel.desktop).
inline const QString appId = QStringLiteral("org.tavrel.Tavrel");

enum class Registration {
    Named,   // the portals know the program by its app id
    Missing, // no portal runs, or it has no registry (before xdg-desktop-portal 1.18)
    Refused, // the portal would not take the name (its desktop entry is not installed)
};

struct RegistryAnswer {
    Registration registration;
    QString error; // the portal's error when it refused
};

// Names the program; waits for the running portal's answer up to `timeoutMs`. A portal that is not
// running is not started for it.
RegistryAnswer registerAppId(const QDBusConnection& bus, int timeoutMs);

// Names the program to a portal started anew (the name lives in the portal's process), starting it when
// needed; the answer comes from the event loop, and is lost with the returned watcher.
std::unique_ptr<QDBusPendingCallWatcher> registerAppIdAgain(const QDBusConnection& bus,
                                                            std::function<void(RegistryAnswer)> answer);

} // namespace tavrel::linuxqt::portal
