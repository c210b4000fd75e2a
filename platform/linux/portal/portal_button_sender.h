#pragma once
// Button events for the remote-desktop portal, each sent only once the portal has answered the one
// before: the portal's frontend handles every call on a thread of its own, so calls sent without waiting
// can reach the desktop in another order, a release before its press, and the button then stays down.
//
// An event with nothing in flight before it is written to the bus's socket at once, on the caller's
// thread (the timer's, for a tick's press): by libdbus, on the connection QtDBus holds, which writes on
// the thread that calls it, where QtDBus writes only on a thread of its own, a hop or two later. The
// answer is read from the socket by QtDBus's thread, which sends the event waiting behind it at once, so
// a double click's release goes out during its 100 ms pause while the user-interface thread sleeps. An
// answer that has not come after 2 s is given up, the event counting as delivered, and the next goes.
//
// Writing on another thread than QtDBus's own is safe as long as libdbus then calls none of the watch
// and timeout functions QtDBus gave it (they are for QtDBus's thread alone): a call waits for no timeout
// of libdbus's (the 2 s are kept here), and a message of a few hundred bytes goes onto the socket whole
// unless the bus has stopped reading it; the rest of one that did not would go with the next message.
#include "platform/linux/timing/click_times.h"
#include "toolkit/desktop.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrel::linuxqt {

class PortalButtonSender {
public:
    // Runs on the user-interface thread with the events that never reached a portal, in their order.
    using Undelivered = std::function<void(const std::vector<toolkit::ButtonEvent>&)>;

    // Sends on the given connection, the one the session was opened on; stamps its events in `times`,
    // which must outlive the sender.
    PortalButtonSender(QDBusConnection bus, ClickTimes& times, Undelivered undelivered);
    ~PortalButtonSender();
    PortalButtonSender(const PortalButtonSender&) = delete;
    PortalButtonSender& operator=(const PortalButtonSender&) = delete;

    // Sends the event for the session after every event sent before it; from the user-interface thread.
    void send(const QDBusObjectPath& session, toolkit::ButtonEvent button);
    // Takes back, in their order, the events that have not reached a portal: those still queued and
    // those that failed. An event on its way is waited for (briefly) first, so that one the portal
    // turned away comes back before those queued after it, not after them.
    std::vector<toolkit::ButtonEvent> takeBack();

private:
    class Flight;

    void keepTimeOfAnswers();

    QDBusConnection bus_; // holds the connection libdbus writes on
    ClickTimes& times_;
    Undelivered undelivered_;
    QString sessionPath_;                        // the last session's path, and
    std::shared_ptr<const std::string> session_; // the same as libdbus takes it
    // Shared with libdbus's notifications of the answers, which may come after the sender is gone.
    std::shared_ptr<Flight> flight_;
    // On the user-interface thread: what comes back is handed over there, and answers are timed there.
    QObject context_;
    QTimer answerTime_;
};

} // namespace tavrel::linuxqt
