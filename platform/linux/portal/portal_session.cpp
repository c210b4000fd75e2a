/*
 * Takes a portal interface from the version query to an open session and back to a state in which
 * open() can start afresh. Each answer starts the next step: open asks the version, create makes
 * the session and listens for its end, and the owner then sends its requests. handle_ alone marks
 * the session as open, and request_ holds just the latest request.
 */
#include "platform/linux/portal/portal_session.h"

#include "platform/linux/portal/portal_version.h"

namespace tavrel::linuxqt {

PortalSession::PortalSession(QDBusConnection bus, QString interface, const char* tokenPrefix)
    : bus_(std::move(bus)), interface_(std::move(interface)), tokens_(tokenPrefix) {}

QDBusMessage PortalSession::call(const char* method) const {
    return QDBusMessage::createMethodCall(portal::service, portal::objectPath, interface_,
                                          QLatin1String(method));
}

// Does not close an earlier session itself, so a caller that still has one calls close() first.
void PortalSession::open(QVariantMap options, Opened opened, Ended ended) {
    opened_ = std::move(opened);
    ended_ = std::move(ended);
    versionReply_ = portal::askVersion(bus_, interface_,
                                       [this, options = std::move(options)](std::optional<unsigned> version) {
                                           if (!version) {
                                               ended_(Ending::Missing);
                                               return;
                                           }
                                           version_ = *version;
                                           create(options);
                                       });
}

void PortalSession::create(QVariantMap options) {
    // Two tokens go out: this one names the session, the one below names the request whose
    // Response is awaited.
    options.insert(QStringLiteral("session_handle_token"), tokens_.next("session"));
    request_ = std::make_unique<PortalRequest>(
        bus_, call("CreateSession"), options, tokens_.next("create"), *context_,
        [this](unsigned response, const QVariantMap& results) {
            // A success without a usable handle leaves handle_ empty and ends as Failed; Refused
            // is kept for the cancelled response.
            handle_ = response == portal::responseSuccess ? portal::sessionHandle(results) : std::nullopt;
            if (!handle_) {
                ended_(response == portal::responseCancelled ? Ending::Refused : Ending::Failed);
                return;
            }
            // Listening starts before opened_ runs, because the owner sends its next request from
            // there and the desktop may close the session during it.
            closed_ = std::make_unique<DBusSignalRelay>(
                bus_, portal::service, handle_->path(), portal::session,
                QStringList{QStringLiteral("Closed")}, [this](const QDBusMessage&) {
                    // The desktop's session is gone: nothing to close.
                    handle_.reset();
                    closed_.reset();
                    ended_(Ending::Closed);
                });
            opened_(version_, results);
        });
}

void PortalSession::request(const char* method, const char* what, const QList<QVariant>& arguments,
                            QVariantMap options, PortalRequest::Answer answer) {
    QDBusMessage message = call(method);
    // The session must be open: the handle is dereferenced unchecked.
    message << QVariant::fromValue(*handle_);
    for (const QVariant& argument : arguments) {
        message << argument;
    }
    request_ = std::make_unique<PortalRequest>(bus_, message, std::move(options), tokens_.next(what),
                                               *context_, std::move(answer));
}

void PortalSession::close() {
    // After the desktop's own Closed signal the handle is already empty, so no Close is sent for a
    // session that is gone.
    if (handle_) {
        bus_.send(QDBusMessage::createMethodCall(portal::service, handle_->path(), portal::session,
                                                 QStringLiteral("Close")));
        handle_.reset();
    }
    closed_.reset();
    request_.reset();
    versionReply_.reset();
    // Dropping request_ does not cancel an answer it has already queued; destroying the old
    // context does. The next open() needs a live one for its request.
    context_ = std::make_unique<QObject>();
}

} // namespace tavrel::linuxqt
