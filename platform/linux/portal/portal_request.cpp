/*
 * Sends a portal call and turns its outcome into one queued answer. The method reply either
 * reports an error or corrects the path listened on; the result itself arrives through the relay
 * that listenOn sets up. Both routes end in finish, where the first to arrive wins.
 */
#include "platform/linux/portal/portal_request.h"

#include "platform/linux/portal/portal_bus.h"

#include <QDBusPendingReply>

namespace tavrel::linuxqt {

PortalRequest::PortalRequest(QDBusConnection bus, QDBusMessage call, QVariantMap options,
                             const QString& handleToken, QObject& context, Answer answer)
    : bus_(std::move(bus)), answer_(std::move(answer)), context_(context) {
    listenOn(portal::requestPath(bus_, handleToken));
    options.insert(QStringLiteral("handle_token"), handleToken);
    call << options;
    reply_ = std::make_unique<QDBusPendingCallWatcher>(bus_.asyncCall(call));
    // The watcher is also the connection's context, so dropping the request destroys it and this
    // callback cannot run on a dead object.
    QObject::connect(reply_.get(), &QDBusPendingCallWatcher::finished, reply_.get(),
                     [this](QDBusPendingCallWatcher* done) {
                         const QDBusPendingReply<QDBusObjectPath> reply = *done;
                         if (reply.isError()) {
                             finish(portal::responseOther, {});
                         } else if (reply.value().path() != path_) {
                             // Portals older than the predictable paths name another request object.
                             listenOn(reply.value().path());
                         }
                     });
}

void PortalRequest::listenOn(const QString& path) {
    path_ = path;
    response_ = std::make_unique<DBusSignalRelay>(
        bus_, portal::service, path, portal::request, QStringList{QStringLiteral("Response")},
        [this](const QDBusMessage& signal) {
            const QList<QVariant> arguments = signal.arguments();
            // Both the code and the results are read below; a shorter signal would be indexed past
            // its end, so it counts as a failure.
            if (arguments.size() < 2) {
                finish(portal::responseOther, {});
                return;
            }
            finish(arguments.at(0).toUInt(), qdbus_cast<QVariantMap>(arguments.at(1)));
        });
}

void PortalRequest::finish(unsigned response, const QVariantMap& results) {
    if (finished_) {
        return;
    }
    // The queued lambda holds copies and no pointer to this request, so an answer already queued
    // still arrives after the request is dropped.
    finished_ = true;
    // Answered from the event loop, so the caller may start its next request (and drop this one) there.
    QMetaObject::invokeMethod(
        &context_, [answer = answer_, response, results] { answer(response, results); },
        Qt::QueuedConnection);
}

} // namespace tavrel::linuxqt
