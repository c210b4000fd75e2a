#include "platform/linux/portal_button_sender.h"

#include "platform/linux/portal_bus.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

namespace tavrel::linuxqt {
namespace {

// A button call is answered in a few milliseconds; a portal that takes longer than this is stuck, and
// the events behind the call must not wait for it for ever.
constexpr int answerTimeoutMs = 2000;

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

void PortalButtonSender::send(const QDBusObjectPath& session, PortalButton button) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({session, button});
    }
    wake_.notify_one();
}

std::vector<PortalButton> PortalButtonSender::takeUnsent() {
    const std::lock_guard lock(mutex_);
    std::vector<PortalButton> unsent;
    for (const Queued& queued : queue_) {
        unsent.push_back(queued.button);
    }
    queue_.clear();
    return unsent;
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
        }
        if (deliver(next)) {
            continue;
        }
        // The portal is gone: this event and every one behind it go back, in their order.
        std::vector<PortalButton> back{next.button};
        for (const PortalButton& button : takeUnsent()) {
            back.push_back(button);
        }
        QMetaObject::invokeMethod(
            &context_, [this, back = std::move(back)] { undelivered_(back); }, Qt::QueuedConnection);
    }
}

bool PortalButtonSender::deliver(const Queued& queued) {
    QDBusMessage notify = QDBusMessage::createMethodCall(
        portal::service, portal::objectPath, portal::remoteDesktop, QStringLiteral("NotifyPointerButton"));
    notify << QVariant::fromValue(queued.session) << QVariantMap{} << queued.button.code
           << static_cast<unsigned>(queued.button.pressed ? 1 : 0);
    // A portal that has gone must not be started again for a session it cannot know.
    notify.setAutoStartService(false);
    const QDBusMessage answer = bus_.call(notify, QDBus::Block, answerTimeoutMs);
    return answer.type() != QDBusMessage::ErrorMessage || !neverReachedAPortal(QDBusError(answer));
}

} // namespace tavrel::linuxqt
