#include "platform/linux/portal/dbus_signal_relay.h"

#include <QCoreApplication>

namespace tavrel::linuxqt {

DBusSignalRelay::DBusSignalRelay(QDBusConnection bus, QString service, QString path, QString interface,
                                 QStringList names, Handler handler)
    : bus_(std::move(bus)), service_(std::move(service)), path_(std::move(path)),
      interface_(std::move(interface)), names_(std::move(names)), handler_(std::move(handler)) {
    for (const QString& name : names_) {
        bus_.connect(service_, path_, interface_, name, this, SLOT(received(QDBusMessage)));
    }
}

DBusSignalRelay::~DBusSignalRelay() {
    for (const QString& name : names_) {
        bus_.disconnect(service_, path_, interface_, name, this, SLOT(received(QDBusMessage)));
    }
}

void DBusSignalRelay::deliverWaiting() {
    // The bus's own thread queues each signal for this object as it arrives, in order.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void DBusSignalRelay::received(const QDBusMessage& message) {
    handler_(message);
}

} // namespace tavrel::linuxqt
