#include "platform/linux/toggle_command.h"

#include "platform/linux/toggle_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <cstdio>

namespace tavrel::linuxqt {
namespace {

// A running program answers at once; one that does not within this time is stuck.
constexpr int answerTimeoutMs = 2000;

} // namespace

int askRunningProgramsToToggle() {
    if (!toggle::sessionBusThere()) {
        std::fputs(
            "tavrel: no session bus, so no running Tavrel can be asked (DBUS_SESSION_BUS_ADDRESS is not "
            "set)\n",
            stderr);
        return 1;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "tavrel: the session bus cannot be reached (%s)\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    int took = 0;
    QString refused;
    for (const QString& name : bus.interface()->registeredServiceNames().value()) {
        if (!name.startsWith(toggle::instancePrefix)) {
            continue;
        }
        QDBusMessage toggle =
            QDBusMessage::createMethodCall(name, toggle::objectPath, toggle::interface, toggle::method);
        toggle.setAutoStartService(false);
        const QDBusMessage answer = bus.call(toggle, QDBus::Block, answerTimeoutMs);
        if (answer.type() == QDBusMessage::ReplyMessage) {
            ++took;
        } else {
            refused = answer.errorMessage();
        }
    }
    if (took > 0) {
        return 0;
    }
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "tavrel: the running Tavrel did not take the request (%s)\n",
                     qPrintable(refused));
    } else {
        std::fputs("tavrel: no Tavrel is running in this session\n", stderr);
    }
    return 1;
}

} // namespace tavrel::linuxqt
