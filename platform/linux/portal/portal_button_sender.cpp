#include "platform/linux/portal/portal_button_sender.h"

#include "platform/linux/names/evdev_button.h"
#include "platform/linux/portal/portal_bus.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

#include <chrono>

namespace tavrel::linuxqt {
namespace {

// A button call is answered in a few milliseconds; a portal that takes longer than this is stuck, and
// the events behind the call must not wait for it for ever.
constexpr int answerTimeoutMs = 2000;
// How long taking the events back waits for the one on its way. A portal that has gone is answered for
// by the bus at once; one that is merely slow keeps the event, which then counts as sent.
constexpr auto settleWait = std::chrono::milliseconds(300);

// The bus answers for a portal that was gone before the call reached it, or that left without taking
// it from its queue; a portal that took a call answers it.
bool neverReachedAPortal(const QDBusError& error) {
    return error.type() == QDBusError::ServiceUnknown ||
           error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           (error.type() == QDBusError::NoReply &&
            error.message().contains(QStringLiteral("disconnected"), Qt::CaseInsensitive));
}

} // namespace

PortalButtonSender::PortalButtonSender(QDBusConnection bus, Undelivered undelivered)
    : bus_(std::move(bus)), undelivered_(std::move(undelivered)),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

PortalButtonSender::~PortalButtonSender() {
    thread_.request_stop();
    wake_.notify_all();
}

void PortalButtonSender::send(const QDBusObjectPath& session, toolkit::ButtonEvent button) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({session, button});
    }
    wake_.notify_one();
}

std::vector<toolkit::ButtonEvent> PortalButtonSender::takeBack() {
    std::unique_lock lock(mutex_);
    settled_.wait_for(lock, settleWait, [this] { return !onItsWay_; });
    std::vector<toolkit::ButtonEvent> back = std::move(failed_);
    failed_.clear();
    for (const Queued& queued : queue_) {
        back.push_back(queued.button);
    }
    queue_.clear();
    return back;
}

void PortalButtonSender::run(const std::stop_token& stop) {
    while (true) {
        Queued next;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) {
                return; // asked to stop
            }
            next = queue_.front();
            queue_.pop_front();
            onItsWay_ = true;
        }
        const bool delivered = deliver(next);
        bool handBack = false;
        {
            const std::lock_guard lock(mutex_);
            onItsWay_ = false;
            if (!delivered) {
                // The portal is gone: this event and every one behind it go back, in their order.
                handBack = failed_.empty();
                failed_.push_back(next.button);
                for (const Queued& queued : queue_) {
                    failed_.push_back(queued.button);
                }
                queue_.clear();
            }
        }
        settled_.notify_all();
        if (handBack) {
            QMetaObject::invokeMethod(
                &context_,
                [this] {
                    if (std::vector<toolkit::ButtonEvent> back = takeBack(); !back.empty()) {
                        undelivered_(back);
                    }
                },
                Qt::QueuedConnection);
        }
    }
}

bool PortalButtonSender::deliver(const Queued& queued) {
    QDBusMessage notify = QDBusMessage::createMethodCall(
        portal::service, portal::objectPath, portal::remoteDesktop, QStringLiteral("NotifyPointerButton"));
    notify << QVariant::fromValue(queued.session) << QVariantMap{}
           << static_cast<int>(linuxButtonCode(queued.button.button))
           << static_cast<unsigned>(queued.button.pressed ? 1 : 0);
    // A portal that has gone must not be started again for a session it cannot know.
    notify.setAutoStartService(false);
    const QDBusMessage answer = bus_.call(notify, QDBus::Block, answerTimeoutMs);
    return answer.type() != QDBusMessage::ErrorMessage || !neverReachedAPortal(QDBusError(answer));
}

} // namespace tavrel::linuxqt
