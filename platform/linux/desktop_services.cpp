#include "platform/linux/desktop_services.h"

#include "platform/linux/portal/portal_desktop.h"

#include <QDBusConnection>

#include <cstdio>
#include <cstdlib>

namespace tavrel::linuxqt {

void chooseDesktopServices(QtPlatform& platform) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || wayland[0] == '\0') {
        std::fputs("tavrel: desktop services: X11 (XTest clicks, F9 from the key map)\n", stderr);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fputs("tavrel: desktop services: X11 (XTest clicks, F9 from the key map); Wayland session "
                   "without a session bus for the desktop portals\n",
                   stderr);
        return;
    }
    std::fputs("tavrel: desktop services: XDG desktop portals (RemoteDesktop clicks, GlobalShortcuts F9), "
               "X11 until the desktop grants them\n",
               stderr);
    platform.useDesktop(std::make_unique<PortalDesktop>(platform.x11Desktop(), bus,
                                                        RestoreTokenStore::fromEnvironment(),
                                                        [&platform] { return platform.portalWindowName(); }));
}

} // namespace tavrel::linuxqt
