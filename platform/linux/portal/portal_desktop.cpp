#include "platform/linux/portal/portal_desktop.h"

#include "platform/linux/portal/app_id_registry.h"
#include "platform/linux/portal/portal_bus.h"

#include <cstdio>

namespace tavrel::linuxqt {
namespace {

using namespace tavrel::toolkit;

// Whether the name is the portal's or a desktop's portal backend's (org.freedesktop.impl.portal.desktop.kde,
// .gnome, .gtk and so on).
bool isPortal(const QString& name) {
    return name == portal::service || name.startsWith(QStringLiteral("org.freedesktop.impl.portal.desktop."));
}
// A portal that leaves the bus again and again (one that dies of the question itself) is asked no more
// than this in a run; the clicks then stay on X11.
constexpr int maxAsksAgain = 5;

} // namespace

PortalDesktop::PortalDesktop(X11Desktop& x11, const QDBusConnection& bus,
                             std::optional<RestoreTokenStore> tokens,
                             RemoteDesktopClicker::ParentWindow parent)
    : ClicksElsewhereDesktop(x11), bus_(bus),
      // Every name's change of owner, picked here: the bus has no rule for "any name under this one" that
      // Qt's own name watcher offers on every version.
      namesLeaving_(bus, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringList{QStringLiteral("NameOwnerChanged")},
                    [this](const QDBusMessage& signal) {
                        const QList<QVariant> arguments = signal.arguments();
                        if (arguments.size() == 3 && arguments.at(2).toString().isEmpty() &&
                            isPortal(arguments.at(0).toString())) {
                            portalLeft(arguments.at(0).toString());
                        }
                    }),
      clicker_(bus, x11.clickTimes(), std::move(tokens), std::move(parent),
               [this](const std::vector<toolkit::ButtonEvent>& buttons) {
                   // Events that never reached a portal, or were still queued when it went: sent again
                   // the X11 way, once, in their order.
                   for (const toolkit::ButtonEvent& button : buttons) {
                       this->x11().button(button);
                   }
               }),
      shortcut_(bus), asksLeft_(maxAsksAgain) {
    clicker_.begin();
    shortcut_.begin();
}

void PortalDesktop::portalLeft(const QString& name) {
    if (asksLeft_ == 0) {
        clicker_.end();
        shortcut_.end();
        return;
    }
    --asksLeft_;
    std::fprintf(
        stderr,
        "tavrel: %s left the session bus; the clicks go the X11 way until the desktop answers again\n",
        qPrintable(name));
    if (name != portal::service) {
        clicker_.askAgain();
        shortcut_.askAgain();
        return;
    }
    // The program's name went with the portal's process: a portal started anew knows the program by no
    // name, and would not take its restore token nor its bound shortcut. It is named again first; the
    // clicks go the X11 way meanwhile.
    clicker_.end();
    shortcut_.end();
    naming_ = portal::registerAppIdAgain(bus_, [this](const portal::RegistryAnswer&) {
        clicker_.askAgain();
        shortcut_.askAgain();
    });
}

void PortalDesktop::button(toolkit::ButtonEvent event) {
    if (clicker_.granted()) {
        clicker_.button(event);
    } else {
        x11().button(event);
    }
}

std::int16_t PortalDesktop::GetAsyncKeyState(int virtualKey) {
    if (virtualKey != VK_F9) {
        return x11().GetAsyncKeyState(virtualKey);
    }
    constexpr auto down = static_cast<std::int16_t>(0x8000);
    if (shortcut_.bound()) {
        // The desktop's shortcut alone: GNOME 48 lets the press through to an X11 or XWayland window
        // with the keyboard as well, where the key map shows it down a poll later than the shortcut's
        // signals do, and one tap would start a run and stop it again.
        keyMap_.shortcutIsTheKey();
        return shortcut_.poll() ? down : std::int16_t{0};
    }
    const bool shortcutDown = shortcut_.poll();
    const bool keyMapDown = keyMap_.counts(x11().GetAsyncKeyState(virtualKey) != 0);
    return shortcutDown || keyMapDown ? down : std::int16_t{0};
}

} // namespace tavrel::linuxqt
