#include "platform/linux/portal/remote_desktop_clicker.h"

#include <QTimer>

namespace tavrel::linuxqt {
namespace {

constexpr unsigned pointerDevice = 2;
constexpr unsigned persistUntilRevoked = 2;
// Restore tokens and persist modes came with version 2 of the interface.
constexpr unsigned firstVersionWithRestore = 2;
// A portal that failed to answer is asked again after this pause, at most this many times in a row: a
// desktop's portal backend that was just started again (GNOME's) fails the first call before it is ready.
constexpr int triesAfterFailure = 3;
constexpr int pauseBeforeTryingAgainMs = 1000;

} // namespace

RemoteDesktopClicker::RemoteDesktopClicker(const QDBusConnection& bus,
                                           std::optional<RestoreTokenStore> tokens, ParentWindow parent,
                                           Undelivered undelivered)
    : tokens_(std::move(tokens)), parent_(std::move(parent)), undelivered_(std::move(undelivered)),
      session_(bus, portal::remoteDesktop, "remote"), sender_(bus, undelivered_) {}

void RemoteDesktopClicker::begin() {
    ++round_;
    triesLeft_ = triesAfterFailure;
    ask();
}

void RemoteDesktopClicker::ask() {
    state_ = State::Asking;
    session_.open(
        {}, [this](unsigned, const QVariantMap&) { selectDevices(); },
        [this](PortalSession::Ending ending) {
            switch (ending) {
            case PortalSession::Ending::Closed:
                end();
                break;
            case PortalSession::Ending::Failed:
                answeredNo(portal::responseOther);
                break;
            case PortalSession::Ending::Missing:
            case PortalSession::Ending::Refused:
                refuse();
                break;
            }
        });
}

void RemoteDesktopClicker::selectDevices() {
    QVariantMap options{{QStringLiteral("types"), pointerDevice}};
    if (session_.version() >= firstVersionWithRestore) {
        options.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
        if (const std::optional<std::string> saved = tokens_ ? tokens_->load() : std::nullopt) {
            options.insert(QStringLiteral("restore_token"), QString::fromStdString(*saved));
        }
    }
    session_.request("SelectDevices", "select", {}, options, [this](unsigned response, const QVariantMap&) {
        if (response != portal::responseSuccess) {
            answeredNo(response);
        } else if (state_ == State::Asking) {
            start();
        }
    });
}

void RemoteDesktopClicker::start() {
    // The desktop puts its question over this window, so the user sees who asks.
    session_.request("Start", "start", {parent_ ? parent_() : QString()}, {},
                     [this](unsigned response, const QVariantMap& results) {
                         const unsigned devices = results.value(QStringLiteral("devices")).toUInt();
                         if (response != portal::responseSuccess) {
                             answeredNo(response);
                             return;
                         }
                         if ((devices & pointerDevice) == 0 || state_ != State::Asking) {
                             refuse();
                             return;
                         }
                         state_ = State::Granted;
                         triesLeft_ = triesAfterFailure;
                         const QString token = results.value(QStringLiteral("restore_token")).toString();
                         if (tokens_ && !token.isEmpty()) {
                             tokens_->save(token.toStdString());
                         }
                     });
}

void RemoteDesktopClicker::answeredNo(unsigned response) {
    if (state_ != State::Asking) {
        return;
    }
    if (response == portal::responseCancelled || triesLeft_ == 0) {
        refuse();
        return;
    }
    --triesLeft_;
    session_.close();
    QTimer::singleShot(pauseBeforeTryingAgainMs, &context_, [this, round = round_] {
        if (round == round_ && state_ == State::Asking) {
            ask();
        }
    });
}

void RemoteDesktopClicker::refuse() {
    if (state_ == State::Asking) {
        state_ = State::Refused;
        session_.close();
    }
}

void RemoteDesktopClicker::end() {
    state_ = State::Ended;
    if (const std::vector<toolkit::ButtonEvent> unsent = sender_.takeBack(); !unsent.empty()) {
        undelivered_(unsent);
    }
}

void RemoteDesktopClicker::askAgain() {
    end();
    session_.close();
    begin();
}

void RemoteDesktopClicker::button(toolkit::ButtonEvent button) {
    sender_.send(session_.handle(), button);
}

} // namespace tavrel::linuxqt
