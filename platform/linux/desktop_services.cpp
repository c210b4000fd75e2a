#include "platform/linux/desktop_services.h"

#include "platform/linux/portal/app_id_registry.h"
#include "platform/linux/portal/portal_bus.h"
#include "platform/linux/portal/portal_desktop.h"
#include "platform/linux/portal/x11_way_notice.h"
#include "platform/linux/toggle_bus.h"
#include "platform/linux/toggle_key_desktop.h"
#include "platform/linux/wayland/virtual_pointer_desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <cstdio>
#include <cstdlib>

namespace tavrel::linuxqt {
namespace {

// A compositor answers its first round trip in a few milliseconds; one that takes longer than this at
// start-up is not one to click through.
constexpr int compositorAnswerMs = 2000;
// The portal, when it runs, answers a property at once.
constexpr int portalAnswerMs = 1000;

// Whether the desktop's portal runs and has the remote-desktop portal. A portal that is not running is
// not started for the question: on a wlroots desktop it would bring another desktop's backends.
bool portalHasRemoteDesktop(const QDBusConnection& bus) {
    QDBusMessage get = QDBusMessage::createMethodCall(portal::service, portal::objectPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << portal::remoteDesktop << QStringLiteral("version");
    get.setAutoStartService(false);
    return bus.call(get, QDBus::Block, portalAnswerMs).type() == QDBusMessage::ReplyMessage;
}

// Where the portals cannot take the program's name it goes on nameless, as before there was a registry;
// the user learns why a desktop may then bind no key.
void tellNameRefused(const portal::RegistryAnswer& answer) {
    if (answer.registration == portal::Registration::Refused) {
        std::fprintf(stderr,
                     "tavrel: the desktop portals did not take the app id %s (%s); some desktops bind no key "
                     "for a program whose desktop entry, %s.desktop, is not installed\n",
                     qPrintable(portal::appId), qPrintable(answer.error), qPrintable(portal::appId));
    }
}

std::unique_ptr<toolkit::Desktop> chosenDesktop(QtPlatform& platform) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || wayland[0] == '\0') {
        std::fputs("tavrel: desktop services: X11 (XTest clicks, F9 from the key map)\n", stderr);
        return nullptr;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The program names itself before anything else asks the portals.
    const portal::RegistryAnswer named = bus.isConnected()
                                             ? portal::registerAppId(bus, portalAnswerMs)
                                             : portal::RegistryAnswer{portal::Registration::Missing, {}};
    const bool portals = bus.isConnected() && portalHasRemoteDesktop(bus);
    std::unique_ptr<WaylandConnection> compositor = WaylandConnection::open(compositorAnswerMs);
    if (compositor && compositor->virtualPointerManager() != nullptr && !portals) {
        std::fputs("tavrel: desktop services: Wayland virtual pointer (zwlr_virtual_pointer_v1 clicks at the "
                   "compositor's pointer, F9 from the key map)\n",
                   stderr);
        return std::make_unique<VirtualPointerDesktop>(platform.x11Desktop(), std::move(compositor));
    }
    compositor.reset();
    if (!portals) {
        std::fputs("tavrel: desktop services: X11 (XTest clicks, F9 from the key map)\n", stderr);
        sayClicksGoTheX11Way(bus.isConnected()
                                 ? "no desktop portal with remote control answers on the session "
                                   "bus, and the compositor offers no virtual pointer"
                                 : "there is no session bus for the desktop portals, and the "
                                   "compositor offers no virtual pointer");
        return nullptr;
    }
    std::fputs("tavrel: desktop services: XDG desktop portals (RemoteDesktop clicks, GlobalShortcuts F9)\n",
               stderr);
    tellNameRefused(named);
    return std::make_unique<PortalDesktop>(platform.x11Desktop(), bus, RestoreTokenStore::fromEnvironment(),
                                           [&platform] { return platform.portalWindowName(); });
}

} // namespace

void chooseDesktopServices(QtPlatform& platform) {
    std::unique_ptr<toolkit::Desktop> chosen = chosenDesktop(platform);
    std::unique_ptr<ToggleRequests> toggles;
    if (toggle::sessionBusThere() && QDBusConnection::sessionBus().isConnected()) {
        toggles = std::make_unique<ToggleRequests>(QDBusConnection::sessionBus());
    }
    platform.useDesktop(
        std::make_unique<ToggleKeyDesktop>(std::move(chosen), platform.x11Desktop(), std::move(toggles)));
}

} // namespace tavrel::linuxqt
