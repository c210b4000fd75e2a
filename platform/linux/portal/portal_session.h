#pragma once
// One session of a desktop portal interface (RemoteDesktop, GlobalShortcuts), as both portal clients of
// the program use it: the interface's version asked first (that it answers says the desktop has it),
// then CreateSession, then the requests on the session; the desktop's Closed signal ends it, and the
// session is closed when it is dropped. Nothing waits: every answer comes from the event loop.
#include "platform/linux/portal/dbus_signal_relay.h"
#include "platform/linux/portal/portal_bus.h"
#include "platform/linux/portal/portal_request.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

#include <functional>
#include <memory>
#include <optional>

namespace tavrel::linuxqt {

class PortalSession {
public:
    // Why a session did not open, or ended.
    enum class Ending {
        Missing, // the desktop has no such portal
        Refused, // the user said no
        Failed,  // the portal failed to answer (a backend started again may not be ready yet)
        Closed,  // the desktop closed the session (the user revoked it)
    };
    using Opened = std::function<void(unsigned version, const QVariantMap& results)>;
    using Ended = std::function<void(Ending)>;

    PortalSession(QDBusConnection bus, QString interface, const char* tokenPrefix);
    ~PortalSession() { close(); }
    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    // Asks for a session with these options (the session token is added); the answer comes to one of
    // the two functions, and a later Closed to the second.
    void open(QVariantMap options, Opened opened, Ended ended);
    // A request on the open session: the method's arguments are the session handle, then these, then
    // the options; its handle token is named after `what`. A failure answers as "other".
    void request(const char* method, const char* what, const QList<QVariant>& arguments, QVariantMap options,
                 PortalRequest::Answer answer);
    // A call of the interface's method on the session, to be completed with its further arguments.
    QDBusMessage call(const char* method) const;
    // Closes the session on the desktop and forgets it: no answer or signal of it comes any more.
    void close();

    bool isOpen() const { return handle_.has_value(); }
    const QDBusObjectPath& handle() const { return *handle_; }
    unsigned version() const { return version_; }
    QDBusConnection& bus() { return bus_; }

private:
    void create(QVariantMap options);

    QDBusConnection bus_;
    QString interface_;
    portal::Tokens tokens_;
    unsigned version_ = 0;
    std::optional<QDBusObjectPath> handle_;
    Opened opened_;
    Ended ended_;
    // The answers of a closed session's requests are lost with this object, which close() makes anew.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
    std::unique_ptr<QDBusPendingCallWatcher> versionReply_;
    std::unique_ptr<PortalRequest> request_;
    std::unique_ptr<DBusSignalRelay> closed_;
};

} // namespace tavrel::linuxqt
