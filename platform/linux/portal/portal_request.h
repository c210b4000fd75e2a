#pragma once
// One call of a desktop portal that answers through a Request object: the Response signal on the
// predicted request path is subscribed before the call is sent, nothing waits, and the answer reaches
// the caller once, from the event loop (never from inside a tick). A call the portal rejects outright
// answers as "other" with no results.
#include "platform/linux/portal/dbus_signal_relay.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace tavrel::linuxqt {

class PortalRequest {
public:
    using Answer = std::function<void(unsigned response, const QVariantMap& results)>;

    // Sends the call after adding the handle token to its options, which must be its last argument. The
    // answer is queued on the context object, so the caller may drop this request while it handles it;
    // it is lost with the context.
    PortalRequest(QDBusConnection bus, QDBusMessage call, QVariantMap options, const QString& handleToken,
                  QObject& context, Answer answer);
    PortalRequest(const PortalRequest&) = delete;
    PortalRequest& operator=(const PortalRequest&) = delete;

private:
    void listenOn(const QString& path);
    void finish(unsigned response, const QVariantMap& results);

    QDBusConnection bus_;
    Answer answer_;
    QString path_;
    std::unique_ptr<DBusSignalRelay> response_;
    QObject& context_;
    bool finished_ = false;
    std::unique_ptr<QDBusPendingCallWatcher> reply_;
};

} // namespace tavrel::linuxqt
