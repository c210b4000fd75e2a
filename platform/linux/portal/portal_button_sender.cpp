#include "platform/linux/portal/portal_button_sender.h"

#include "platform/linux/portal/button_call.h"

#include <dbus/dbus.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace tavrel::linuxqt {
namespace {

using Clock = std::chrono::steady_clock;

// A button call is answered in a few milliseconds; a portal that takes longer than this is stuck, and
// the events behind the call must not wait for it for ever.
constexpr auto answerTimeout = std::chrono::milliseconds(2000);
// How long taking the events back waits for the one on its way. A portal that has gone is answered for
// by the bus at once; one that is merely slow keeps the event, which then counts as sent.
constexpr auto settleWait = std::chrono::milliseconds(300);

} // namespace

// The events between the program and the portal, shared by the user-interface thread, which sends, and
// QtDBus's thread, on which libdbus notifies the answers; every member under the mutex.
class PortalButtonSender::Flight : public std::enable_shared_from_this<Flight> {
public:
    struct Queued {
        std::shared_ptr<const std::string> session;
        toolkit::ButtonEvent button;
        ClickTimes::Event timed;
    };

    Flight(DBusConnection& connection, ClickTimes& times, QObject& context, std::function<void()> handBack)
        : connection_(*dbus_connection_ref(&connection)), times_(times), context_(context),
          handBack_(std::move(handBack)) {}
    ~Flight() { dbus_connection_unref(&connection_); }
    Flight(const Flight&) = delete;
    Flight& operator=(const Flight&) = delete;

    std::mutex mutex;

    // Queues the event, and sends it at once when nothing is in flight.
    void send(Queued queued, const std::unique_lock<std::mutex>& locked) {
        queue_.push_back(std::move(queued));
        sendNext(locked);
    }

    // The event in flight: nothing when none, else whether its answer is overdue.
    std::optional<Clock::time_point> answerDue(const std::unique_lock<std::mutex>& /*locked*/) const {
        return out_ ? std::optional(out_->deadline) : std::nullopt;
    }

    // No answer came in time: the event counts as delivered, as one a portal took and never answered.
    void giveUp(const std::unique_lock<std::mutex>& locked) {
        if (out_) {
            dbus_pending_call_cancel(out_->pending);
            finish(locked);
            sendNext(locked);
        }
    }

    // Waits a moment for the event in flight, then takes back what failed and what is still queued.
    std::vector<toolkit::ButtonEvent> takeBack(std::unique_lock<std::mutex>& locked) {
        // What is queued now is not sent meanwhile: it comes back with the rest.
        holding_ = true;
        settled_.wait_for(locked, settleWait, [this] { return !out_; });
        holding_ = false;
        std::vector<toolkit::ButtonEvent> back = std::move(failed_);
        failed_.clear();
        for (const Queued& queued : queue_) {
            back.push_back(queued.button);
        }
        queue_.clear();
        return back;
    }

    // The sender is gone: nothing more is sent, and no answer reaches it.
    void close(const std::unique_lock<std::mutex>& locked) {
        closed_ = true;
        queue_.clear();
        if (out_) {
            dbus_pending_call_cancel(out_->pending);
            finish(locked);
        }
    }

private:
    struct Out {
        DBusPendingCall* pending;
        Queued queued;
        Clock::time_point deadline;
    };

    // libdbus's notification of an answer, on QtDBus's thread (or on the sender's, for an answer that came
    // before the notification was set).
    static void answered(DBusPendingCall* pending, void* data) {
        Flight& flight = **static_cast<std::shared_ptr<Flight>*>(data);
        const std::unique_lock locked(flight.mutex);
        flight.settle(*pending, locked);
    }
    static void release(void* data) {
        std::unique_ptr<std::shared_ptr<Flight>>(static_cast<std::shared_ptr<Flight>*>(data));
    }

    void sendNext(const std::unique_lock<std::mutex>& locked) {
        while (!out_ && !queue_.empty() && !holding_ && !closed_) {
            Queued next = std::move(queue_.front());
            queue_.pop_front();
            DBusPendingCall* pending = nullptr;
            const portal::Message call = portal::notifyPointerButton(*next.session, next.button);
            // No timeout of libdbus's: its timer would be QtDBus's, on QtDBus's thread alone.
            if (!call ||
                !dbus_connection_send_with_reply(&connection_, call.get(), &pending, DBUS_TIMEOUT_INFINITE) ||
                pending == nullptr) {
                // The connection is closed: the event never reaches a portal.
                if (pending != nullptr) {
                    dbus_pending_call_unref(pending);
                }
                notReached(next);
                return;
            }
            if (!dbus_connection_has_messages_to_send(&connection_)) {
                times_.leftNow(next.timed, ClickWay::Portal); // on the socket, this one and any before it
            }
            out_ =
                Out{.pending = pending, .queued = std::move(next), .deadline = Clock::now() + answerTimeout};
            // The notification keeps the flight until libdbus lets go of the call, whatever the sender does.
            auto self = std::make_unique<std::shared_ptr<Flight>>(shared_from_this());
            if (dbus_pending_call_set_notify(pending, &Flight::answered, self.get(), &Flight::release)) {
                self.release(); // libdbus's now // NOLINT(bugprone-unused-return-value)
            }
            if (dbus_pending_call_get_completed(pending)) {
                // Answered before the notification was set, which then may never come: settled here, once.
                settle(*pending, locked);
            }
        }
    }

    void settle(DBusPendingCall& pending, const std::unique_lock<std::mutex>& locked) {
        if (!out_ || out_->pending != &pending) {
            return; // given up, closed, or settled on the other thread already
        }
        const portal::Message answer(dbus_pending_call_steal_reply(&pending));
        times_.answeredNow(out_->queued.timed);
        const bool reached = !answer || !portal::neverReachedAPortal(*answer);
        Queued queued = std::move(out_->queued);
        finish(locked);
        if (!reached) {
            notReached(queued);
            return;
        }
        sendNext(locked);
    }

    void finish(const std::unique_lock<std::mutex>& /*locked*/) {
        dbus_pending_call_unref(out_->pending);
        out_.reset();
        settled_.notify_all();
    }

    // The portal is gone: this event and every one queued behind it go back, in their order.
    void notReached(const Queued& queued) {
        const bool first = failed_.empty();
        failed_.push_back(queued.button);
        for (const Queued& behind : queue_) {
            failed_.push_back(behind.button);
        }
        queue_.clear();
        if (first && !closed_) {
            QMetaObject::invokeMethod(&context_, handBack_, Qt::QueuedConnection);
        }
    }

    DBusConnection& connection_;
    ClickTimes& times_;
    QObject& context_;               // the sender's, on the user-interface thread: valid until closed
    std::function<void()> handBack_; // runs there
    std::condition_variable settled_;
    std::deque<Queued> queue_;
    std::optional<Out> out_;                   // the event in flight
    std::vector<toolkit::ButtonEvent> failed_; // turned away, in their order, until taken back
    bool holding_ = false;                     // taking back: nothing more goes out meanwhile
    bool closed_ = false;
};

PortalButtonSender::PortalButtonSender(QDBusConnection bus, ClickTimes& times, Undelivered undelivered)
    : bus_(std::move(bus)), times_(times), undelivered_(std::move(undelivered)) {
    if (auto* connection = static_cast<DBusConnection*>(bus_.internalPointer())) {
        flight_ = std::make_shared<Flight>(*connection, times_, context_, [this] {
            if (std::vector<toolkit::ButtonEvent> back = takeBack(); !back.empty()) {
                undelivered_(back);
            }
        });
    }
    answerTime_.setSingleShot(true);
    answerTime_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&answerTime_, &QTimer::timeout, &context_, [this] { keepTimeOfAnswers(); });
}

PortalButtonSender::~PortalButtonSender() {
    if (flight_) {
        const std::unique_lock locked(flight_->mutex);
        flight_->close(locked);
    }
}

void PortalButtonSender::send(const QDBusObjectPath& session, toolkit::ButtonEvent button) {
    const ClickTimes::Event timed = times_.made(button, ClickWay::Portal);
    if (!flight_) {
        undelivered_({button}); // no connection to send on
        return;
    }
    if (!session_ || session.path() != sessionPath_) {
        sessionPath_ = session.path();
        session_ = std::make_shared<const std::string>(sessionPath_.toStdString());
    }
    {
        const std::unique_lock locked(flight_->mutex);
        flight_->send({.session = session_, .button = button, .timed = timed}, locked);
    }
    if (!answerTime_.isActive()) {
        answerTime_.start(answerTimeout);
    }
}

void PortalButtonSender::keepTimeOfAnswers() {
    std::optional<Clock::time_point> due;
    {
        const std::unique_lock locked(flight_->mutex);
        due = flight_->answerDue(locked);
        if (due && *due <= Clock::now()) {
            flight_->giveUp(locked);
            due = flight_->answerDue(locked);
        }
    }
    // While anything is in flight: the events behind the first may have been sent from QtDBus's thread,
    // which starts no timer of this thread's.
    if (due) {
        answerTime_.start(std::chrono::ceil<std::chrono::milliseconds>(
            std::max(*due - Clock::now(), Clock::duration(std::chrono::milliseconds(1)))));
    }
}

std::vector<toolkit::ButtonEvent> PortalButtonSender::takeBack() {
    if (!flight_) {
        return {};
    }
    std::unique_lock locked(flight_->mutex);
    return flight_->takeBack(locked);
}

} // namespace tavrel::linuxqt
