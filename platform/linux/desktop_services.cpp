#include "platform/linux/desktop_services.h"

#include "platform/linux/portal/portal_bus.h"
#include "platform/linux/portal/portal_connection.h"
#include "platform/linux/portal/portal_desktop.h"
#include "platform/linux/portal/x11_way_notice.h"
#include "platform/linux/toggle_bus.h"
#include "platform/linux/toggle_key_desktop.h"
#include "platform/linux/wayland/virtual_pointer_desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cstdio>
#include <cstdlib>

namespace tavrel::linuxqt {
namespace {

// A compositor answers its first round trip in a few milliseconds; one that takes longer than this at
// start-up is not one to click through.
constexpr int compositorAnswerMs = 2000;
// How long the start waits for the desktop's portals to say what they offer. A portal the session starts
// for the program (the first caller after a login starts it) owns its name about half a second later;
// one slower than this is followed from the event loop, the first line naming the portals.
constexpr int portalAnswerMs = 5000;

// Whether a portal runs on the bus now. Only the bus is asked: nothing is started for the question.
bool portalRuns(QDBusConnection& bus) {
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(portal::service);
    return registered.isValid() && registered.value();
}

std::unique_ptr<toolkit::Desktop> chosenDesktop(QtPlatform& platform) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || wayland[0] == '\0') {
        std::fputs("tavrel: desktop services: X11 (XTest clicks, F9 from the key map)\n", stderr);
        return nullptr;
    }
    std::unique_ptr<WaylandConnection> compositor = WaylandConnection::open(compositorAnswerMs);
    const bool virtualPointer = compositor && compositor->virtualPointerManager() != nullptr;
    // Without a session bus nothing is asked of the bus library, which could start a bus of its own.
    std::optional<PortalConnection> connection =
        toggle::sessionBusThere() ? PortalConnection::open() : std::optional<PortalConnection>();
    const bool sessionBus = connection.has_value();
    std::unique_ptr<PortalDesktop> portals;
    // The compositor's globals decide first: a wlroots desktop, which offers the virtual pointer, keeps it
    // unless a portal already runs there. The bus is not asked to start one for it, which would bring
    // another desktop's portal backends.
    if (connection && (!virtualPointer || portalRuns(connection->bus()))) {
        portals = std::make_unique<PortalDesktop>(platform.x11Desktop(), std::move(*connection),
                                                  RestoreTokenStore::fromEnvironment(),
                                                  [&platform] { return platform.portalWindowName(); });
        portals->waitUntilKnown(portalAnswerMs);
        if (portals->availability() == PortalDesktop::Availability::Absent) {
            portals.reset();
        }
    }
    if (!portals && virtualPointer) {
        std::fputs("tavrel: desktop services: Wayland virtual pointer (zwlr_virtual_pointer_v1 clicks at the "
                   "compositor's pointer, F9 from the key map)\n",
                   stderr);
        return std::make_unique<VirtualPointerDesktop>(platform.x11Desktop(), std::move(compositor));
    }
    compositor.reset();
    if (!portals) {
        std::fputs("tavrel: desktop services: X11 (XTest clicks, F9 from the key map)\n", stderr);
        sayClicksGoTheX11Way(sessionBus ? "no desktop portal with remote control answers on the session "
                                          "bus, and the compositor offers no virtual pointer"
                                        : "there is no session bus for the desktop portals, and the "
                                          "compositor offers no virtual pointer");
        return nullptr;
    }
    std::fputs("tavrel: desktop services: XDG desktop portals (RemoteDesktop clicks, GlobalShortcuts F9)\n",
               stderr);
    portals->begin();
    return portals;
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
