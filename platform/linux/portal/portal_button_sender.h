#pragma once
// Button events for the remote-desktop portal, sent one at a time from a thread of their own: each goes
// out only once the portal has answered the one before. The portal's frontend handles every call on a
// thread of its own, so calls sent without waiting can reach the desktop in another order, a release
// before its press, and the button then stays down. Waiting on the user-interface thread instead would
// hold up the window and the timers, and would hold every release of a double click back until the
// end of its 100 ms pause.
#include "toolkit/desktop.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrel::linuxqt {

class PortalButtonSender {
public:
    // Runs on the user-interface thread with the events that never reached a portal, in their order.
    using Undelivered = std::function<void(const std::vector<toolkit::ButtonEvent>&)>;

    PortalButtonSender(QDBusConnection bus, Undelivered undelivered);
    ~PortalButtonSender();
    PortalButtonSender(const PortalButtonSender&) = delete;
    PortalButtonSender& operator=(const PortalButtonSender&) = delete;

    // Queues the event for the session; it goes out after every event queued before it.
    void send(const QDBusObjectPath& session, toolkit::ButtonEvent button);
    // Takes back, in their order, the events that have not reached a portal: those still queued and
    // those that failed. An event on its way is waited for (briefly) first, so that one the portal
    // turned away comes back before those queued after it, not after them.
    std::vector<toolkit::ButtonEvent> takeBack();

private:
    struct Queued {
        QDBusObjectPath session;
        toolkit::ButtonEvent button;
    };

    void run(const std::stop_token& stop);
    // Sends one event and waits for the portal's answer; false when it never reached a portal.
    bool deliver(const Queued& queued);

    QDBusConnection bus_;
    Undelivered undelivered_;
    // Lives on the user-interface thread: what comes back is handed over there.
    QObject context_;
    std::mutex mutex_;
    std::condition_variable_any wake_;    // an event was queued, or the thread is to stop
    std::condition_variable_any settled_; // the event on its way has its answer
    std::deque<Queued> queue_;
    std::vector<toolkit::ButtonEvent> failed_; // turned away, in their order, until taken back
    bool onItsWay_ = false;
    std::jthread thread_; // last: it stops and is joined before the rest goes
};

} // namespace tavrel::linuxqt
