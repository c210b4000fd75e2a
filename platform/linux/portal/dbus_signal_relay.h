#pragma once
// Hands D-Bus signals of one object to a function, in the order they came, for as long as the relay
// lives. They reach it from the event loop, or at once when the program asks for what has come so far.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

#include <functional>

namespace tavrel::linuxqt {

class DBusSignalRelay : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QDBusMessage&)>;

    DBusSignalRelay(QDBusConnection bus, QString service, QString path, QString interface, QStringList names,
                    Handler handler);
    ~DBusSignalRelay() override;
    DBusSignalRelay(const DBusSignalRelay&) = delete;
    DBusSignalRelay& operator=(const DBusSignalRelay&) = delete;

    // Hands over the signals that have reached the program but wait in the event queue, so that a
    // reading taken now is as fresh as the bus allows even while the event loop is held up.
    void deliverWaiting();

private Q_SLOTS:
    void received(const QDBusMessage& message);

private:
    QDBusConnection bus_;
    QString service_, path_, interface_;
    QStringList names_;
    Handler handler_;
};

} // namespace tavrel::linuxqt
