/*
 * Gets pointer control from the desktop in a chain of answers (session opened, devices selected,
 * session started) and hands button events to the sender. The state decides what a late answer may
 * still do, and the round number makes a pending retry lapse once begin() or suspend() has run
 * since. Failures are retried after a pause, while a cancelled question ends the asking until the
 * next begin().
 */
#include "platform/linux/portal/remote_desktop_clicker.h"

#include "platform/linux/portal/x11_way_notice.h"

#include <QTimer>

namespace tavrel::linuxqt {
namespace {

// A bit in the mask sent as "types" and returned as "devices".
constexpr unsigned pointerDevice = 2;
constexpr unsigned persistUntilRevoked = 2;
// Restore tokens and persist modes came with version 2 of the interface.
constexpr unsigned firstVersionWithRestore = 2;
// A portal that failed to answer is asked again after this pause, at most this many times in a row: a
// desktop's portal backend that was just started again (GNOME's) fails the first call before it is ready.
constexpr int triesAfterFailure = 3;
constexpr int pauseBeforeTryingAgainMs = 1000;

} // namespace

// The sender is given the member, since the parameter has been moved from by then; this needs
// undelivered_ declared before sender_.
RemoteDesktopClicker::RemoteDesktopClicker(const QDBusConnection& bus, ClickTimes& times,
                                           std::optional<RestoreTokenStore> tokens, ParentWindow parent,
                                           Undelivered undelivered)
    : tokens_(std::move(tokens)), parent_(std::move(parent)), undelivered_(std::move(undelivered)),
      session_(bus, portal::remoteDesktop, "remote"), sender_(bus, times, undelivered_) {}

void RemoteDesktopClicker::begin() {
    ++round_;
    triesLeft_ = triesAfterFailure;
    failures_ = 0;
    ask();
}

void RemoteDesktopClicker::ask() {
    state_ = State::Asking;
    session_.open(
        {}, [this](unsigned, const QVariantMap&) { selectDevices(); },
        [this](PortalSession::Ending ending) {
            switch (ending) {
            case PortalSession::Ending::Closed:
                // Closed before it was granted: the desktop's way of saying no (GNOME 48's cancelled
                // question).
                sayClicksGoTheX11Way(state_ == State::Asking
                                         ? "the desktop closed the remote control before granting it"
                                         : "the desktop ended the remote control");
                // Comes after the message, whose wording depends on the state that end()
                // overwrites.
                end();
                break;
            case PortalSession::Ending::Failed:
                answeredNo(portal::responseOther, "CreateSession");
                break;
            case PortalSession::Ending::Missing:
                refuse("the desktop's portal has no remote control");
                break;
            case PortalSession::Ending::Refused:
                refuse("the remote control was refused at the desktop's question");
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
            answeredNo(response, "SelectDevices");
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
                             answeredNo(response, "Start");
                             return;
                         }
                         // An answer arriving after end() must not turn the state back to granted.
                         if (state_ != State::Asking) {
                             return;
                         }
                         // A missing "devices" reads as 0 and is refused here; 3 passes, as 3 & 2
                         // is 2, and 1 does not.
                         if ((devices & pointerDevice) == 0) {
                             refuse("the desktop granted no pointer");
                             return;
                         }
                         state_ = State::Granted;
                         triesLeft_ = triesAfterFailure;
                         failures_ = 0;
                         const QString token = results.value(QStringLiteral("restore_token")).toString();
                         if (tokens_ && !token.isEmpty()) {
                             tokens_->save(token.toStdString());
                         }
                     });
}

// Failures of all three steps share one count, which only begin() or a grant resets. With three
// tries, failures one to three each schedule a new ask(), and the fourth finds triesLeft_ at 0 and
// reports 4 times. A cancelled question is final at once, whatever tries are left.
void RemoteDesktopClicker::answeredNo(unsigned response, const char* step) {
    if (state_ != State::Asking) {
        return;
    }
    ++failures_;
    if (response == portal::responseCancelled) {
        refuse("the remote control was refused at the desktop's question");
        return;
    }
    if (triesLeft_ == 0) {
        refuse(QStringLiteral("the desktop's remote control failed (%1 answered %2, %3 times)")
                   .arg(QLatin1String(step))
                   .arg(response)
                   .arg(failures_));
        return;
    }
    --triesLeft_;
    // Closed before the pause, so nothing from the failed session can answer during the next
    // attempt.
    session_.close();
    QTimer::singleShot(pauseBeforeTryingAgainMs, &context_, [this, round = round_] {
        // The state alone is not enough: suspend() and begin() within the pause leave it Asking
        // again, but a round captured as 1 is then 3, and the old timer would ask a second time.
        if (round == round_ && state_ == State::Asking) {
            ask();
        }
    });
}

void RemoteDesktopClicker::refuse(const QString& why) {
    if (state_ == State::Asking) {
        state_ = State::Refused;
        session_.close();
        // The first line on stderr named the portals; what the clicks really do from now on is said too.
        sayClicksGoTheX11Way(why.toStdString());
    }
}

// Does not close the session: after Closed the desktop has done so, and suspend() does it itself.
void RemoteDesktopClicker::end() {
    state_ = State::Ended;
    if (const std::vector<toolkit::ButtonEvent> unsent = sender_.takeBack(); !unsent.empty()) {
        undelivered_(unsent);
    }
}

void RemoteDesktopClicker::suspend() {
    // Runs before close(), because takeBack() waits briefly for an event on its way, which still
    // needs its session.
    end();
    session_.close();
    ++round_;
}

// Call only with a session open, as PortalDesktop::button() ensures by checking granted():
// handle() dereferences an optional without testing it.
void RemoteDesktopClicker::button(toolkit::ButtonEvent button) {
    sender_.send(session_.handle(), button);
}

} // namespace tavrel::linuxqt
