#pragma once
// The program's name at the desktop portals. A program outside a sandbox is nameless there unless it
// names itself, before its first portal call on the connection, with the host portal registry (which
// came with xdg-desktop-portal 1.19.4, stable in 1.20); the name must be that of its installed desktop
// entry. GNOME binds shortcuts only for a named program, and the permissions a desktop keeps are kept
// under the name.
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QString>

#include <functional>
#include <memory>

namespace tavrel::linuxqt::portal {

enum class Registration {
    Named,      // the portals know the program by its app id
    NoPortal,   // no portal answers on the bus, and the session starts none
    NoRegistry, // the portal has no registry (before xdg-desktop-portal 1.19.4): the program stays nameless
    Refused,    // the portal would not take the name (its desktop entry is not installed, ...)
};

struct RegistryAnswer {
    Registration registration;
    QString error; // the portal's words when it refused
};

// What an answer to Register means: no error, or the error's name and message. `launchedAs` is the app
// id the desktop launched the program under (its systemd unit), which the portals may have given the
// connection already: "already associated" with that same name is the name taken.
RegistryAnswer registryAnswer(const QString& errorName, const QString& errorMessage,
                              const QString& launchedAs);

// The one line that says why the portals did not take the name, or nothing when they did.
QString refusalNotice(const RegistryAnswer& answer);

// Names the program on the connection, letting the bus start the portal where the session can (a portal
// is started by its first caller after a login). The answer comes once, from the event loop; it is lost
// with this object.
class AppIdRegistration {
public:
    using Answered = std::function<void(const RegistryAnswer&)>;

    AppIdRegistration(const QDBusConnection& bus, Answered answered);

private:
    std::unique_ptr<QDBusPendingCallWatcher> call_;
};

} // namespace tavrel::linuxqt::portal
