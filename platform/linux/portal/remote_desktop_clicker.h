#pragma once
// Mouse buttons through the remote-desktop portal. At start-up it asks the desktop for a session with a
// pointer (CreateSession, SelectDevices, Start over the program's main window), passing the restore
// token of the last session so that the user need not be asked again, and saves the new one. Nothing
// waits: until the desktop grants the session, and after it is refused or ends, granted() is false and
// the caller clicks another way. Button events go out in their order (PortalButtonSender).
#include "platform/linux/portal/portal_button_sender.h"
#include "platform/linux/portal/portal_session.h"
#include "platform/linux/portal/restore_token_store.h"

#include <QDBusConnection>

#include <functional>
#include <optional>
#include <vector>

namespace tavrel::linuxqt {

class RemoteDesktopClicker {
public:
    // Runs, from the event loop, with the events that never reached a portal, in their order.
    using Undelivered = std::function<void(const std::vector<toolkit::ButtonEvent>&)>;
    // The window the desktop's question belongs over, as the portal names windows ("x11:1a00007"); empty
    // when there is none.
    using ParentWindow = std::function<QString()>;

    // The click times must outlive the clicker.
    RemoteDesktopClicker(const QDBusConnection& bus, ClickTimes& times,
                         std::optional<RestoreTokenStore> tokens, ParentWindow parent,
                         Undelivered undelivered);

    // Starts asking the desktop; the answer comes later.
    void begin();
    bool granted() const { return state_ == State::Granted; }
    // Sends one button event at the pointer, after those sent before it, without waiting.
    void button(toolkit::ButtonEvent button);
    // The session is over (closed by the desktop): from now on granted() is false, and what was still
    // queued comes back through Undelivered.
    void end();
    // The session is lost (its portal went): ended, closed on the desktop, a pause before asking again
    // dropped, until begin() asks anew.
    void suspend();

private:
    enum class State { Asking, Granted, Refused, Ended };

    void ask();
    void selectDevices();
    void start();
    // The desktop's answer to the step was no (the user's, or a failure): asked again after a failure, a
    // few times.
    void answeredNo(unsigned response, const char* step);
    // No session this round, for this reason: the clicks go the X11 way, and the program says so.
    void refuse(const QString& why);

    std::optional<RestoreTokenStore> tokens_;
    ParentWindow parent_;
    Undelivered undelivered_;
    State state_ = State::Asking;
    int triesLeft_ = 0;
    int failures_ = 0;   // answers of no in a row this round
    unsigned round_ = 0; // which begin() a pause before asking again belongs to
    QObject context_;    // the pause's timer
    PortalSession session_;
    PortalButtonSender sender_;
};

} // namespace tavrel::linuxqt
