#include "platform/linux/portal/portal_desktop.h"

#include "platform/linux/portal/portal_bus.h"
#include "platform/linux/portal/portal_version.h"
#include "platform/linux/portal/x11_way_notice.h"

#include <QEventLoop>
#include <QTimer>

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

PortalDesktop::PortalDesktop(X11Desktop& x11, PortalConnection connection,
                             std::optional<RestoreTokenStore> tokens,
                             RemoteDesktopClicker::ParentWindow parent)
    : ClicksElsewhereDesktop(x11), connection_(std::move(connection)),
      // Every name's change of owner, picked here: the bus has no rule for "any name under this one" that
      // Qt's own name watcher offers on every version.
      namesLeaving_(connection_.bus(), QStringLiteral("org.freedesktop.DBus"),
                    QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                    QStringList{QStringLiteral("NameOwnerChanged")},
                    [this](const QDBusMessage& signal) {
                        const QList<QVariant> arguments = signal.arguments();
                        if (arguments.size() != 3 || !isPortal(arguments.at(0).toString())) {
                            return;
                        }
                        if (arguments.at(2).toString().isEmpty()) {
                            portalLeft(arguments.at(0).toString());
                        } else if (arguments.at(0).toString() == portal::service &&
                                   std::exchange(waitingForPortal_, false)) {
                            tellName(); // a portal came back
                        }
                    }),
      clicker_(connection_.bus(), x11.clickTimes(), std::move(tokens), std::move(parent),
               [this](const std::vector<toolkit::ButtonEvent>& buttons) {
                   // Events that never reached a portal, or were still queued when it went: sent again
                   // the X11 way, once, in their order.
                   for (const toolkit::ButtonEvent& button : buttons) {
                       this->x11().button(button);
                   }
               }),
      shortcut_(connection_.bus()), asksLeft_(maxAsksAgain) {
    tellName();
}

void PortalDesktop::tellName() {
    // The name comes before any other portal call on the connection: the portal gives a connection its
    // name at the first call it sees there.
    naming_ = std::make_unique<portal::AppIdRegistration>(
        connection_.bus(), [this](const portal::RegistryAnswer& answer) { named(answer); });
}

void PortalDesktop::named(const portal::RegistryAnswer& answer) {
    naming_.reset();
    if (const QString refusal = portal::refusalNotice(answer); !refusal.isEmpty()) {
        if (begun_) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal));
        } else {
            refusal_ = refusal; // said after the line that names the services
        }
    }
    if (availability_ == Availability::Unknown) {
        if (answer.registration == portal::Registration::NoPortal) {
            known(Availability::Absent);
            return;
        }
        probe_ = portal::askVersion(connection_.bus(), portal::remoteDesktop,
                                    [this](std::optional<unsigned> version) { probed(version); });
        return;
    }
    // A portal started anew, told the name. One that went again meanwhile is asked again, within the cap.
    if (std::exchange(frontendLeftWhileNaming_, false)) {
        portalLeft(portal::service);
        return;
    }
    if (answer.registration == portal::Registration::NoPortal) {
        // None could be started (a session that starts no portal on demand): the desktop is asked again
        // once one owns the portal's name.
        waitingForPortal_ = true;
        sayClicksGoTheX11Way("no desktop portal answers on the session bus since the last one left; the "
                             "desktop is asked again when one does");
        return;
    }
    resume();
}

void PortalDesktop::probed(std::optional<unsigned> version) {
    probe_.reset();
    known(version ? Availability::Present : Availability::Absent);
}

void PortalDesktop::known(Availability availability) {
    availability_ = availability;
    if (begun_) {
        if (availability == Availability::Present) {
            resume();
        } else {
            sayClicksGoTheX11Way("no desktop portal with remote control answers on the session bus");
        }
    }
    if (whenKnown_) {
        whenKnown_();
    }
}

void PortalDesktop::waitUntilKnown(int timeoutMs) {
    if (availability_ != Availability::Unknown) {
        return;
    }
    QEventLoop loop;
    whenKnown_ = [&loop] { loop.quit(); };
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    whenKnown_ = nullptr;
}

void PortalDesktop::begin() {
    begun_ = true;
    if (!refusal_.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(std::exchange(refusal_, QString())));
    }
    if (availability_ == Availability::Present) {
        resume();
    } else if (availability_ == Availability::Absent) {
        sayClicksGoTheX11Way("no desktop portal with remote control answers on the session bus");
    }
}

void PortalDesktop::resume() {
    if (begun_ && availability_ == Availability::Present) {
        clicker_.begin();
        shortcut_.begin();
    }
}

void PortalDesktop::portalLeft(const QString& name) {
    if (availability_ != Availability::Present) {
        return; // nothing asked of it yet
    }
    if (waitingForPortal_) {
        return; // nothing asked of the desktop until a portal comes back
    }
    if (naming_) {
        // A portal started anew is being told the name; asking the desktop waits for that, and asks once.
        frontendLeftWhileNaming_ = frontendLeftWhileNaming_ || name == portal::service;
        return;
    }
    clicker_.suspend();
    shortcut_.suspend();
    if (asksLeft_ == 0) {
        if (!std::exchange(gaveUp_, true)) {
            std::fprintf(
                stderr,
                "tavrel: %s left the session bus again; after %d times the desktop is not asked again, "
                "and the clicks stay on X11\n",
                qPrintable(name), maxAsksAgain);
        }
        return;
    }
    --asksLeft_;
    std::fprintf(
        stderr,
        "tavrel: %s left the session bus; the clicks go the X11 way until the desktop answers again\n",
        qPrintable(name));
    if (name != portal::service) {
        resume();
        return;
    }
    // The program's name went with the portal's process: a portal started anew knows the program by no
    // name, and would not take its restore token nor its bound shortcut. It is named again first; the
    // clicks go the X11 way meanwhile.
    tellName();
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
    if (shortcut_.isF9()) {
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
