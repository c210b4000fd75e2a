#include "platform/linux/wayland/virtual_pointer_desktop.h"

#include "platform/linux/names/evdev_button.h"

#include <cstddef>
#include <cstdio>
#include <utility>

namespace tavrel::linuxqt {
namespace {

using toolkit::ButtonEvent;
using toolkit::MouseButton;

} // namespace

VirtualPointerDesktop::VirtualPointerDesktop(X11Desktop& x11, std::unique_ptr<WaylandConnection> connection)
    : ClicksElsewhereDesktop(x11), connection_(std::move(connection)),
      readable_(connection_->fd(), QSocketNotifier::Read),
      writable_(connection_->fd(), QSocketNotifier::Write) {
    pointer_.emplace(*connection_);
    written(connection_->flush());
    QObject::connect(&readable_, &QSocketNotifier::activated, &readable_, [this] { incoming(); });
    QObject::connect(&writable_, &QSocketNotifier::activated, &writable_,
                     [this] { written(connection_->flush()); });
}

VirtualPointerDesktop::~VirtualPointerDesktop() {
    readable_.setEnabled(false);
    writable_.setEnabled(false);
    if (pointer_) {
        pointer_.reset();
        connection_->flush();
    }
}

void VirtualPointerDesktop::button(ButtonEvent event) {
    if (!pointer_) {
        sendX11(event);
        return;
    }
    const ClickTimes::Event timed = x11().clickTimes().made(event, ClickWay::VirtualPointer);
    pointer_->button(linuxButtonCode(event.button), event.pressed);
    unwritten_.push_back({event, timed});
    written(connection_->flush());
}

void VirtualPointerDesktop::written(WaylandConnection::Sent sent) {
    switch (sent) {
    case WaylandConnection::Sent::All: {
        const MonotonicNs now = x11().clickTimes().kept() && !unwritten_.empty() ? monotonicNow() : 0;
        for (const auto& [event, timed] : unwritten_) {
            pressRoute(event.button) = event.pressed ? Route::Compositor : Route::None;
            x11().clickTimes().left(timed, ClickWay::VirtualPointer, now);
        }
        unwritten_.clear();
        writable_.setEnabled(false);
        break;
    }
    case WaylandConnection::Sent::Pending:
        writable_.setEnabled(true);
        break;
    case WaylandConnection::Sent::Lost:
        lost();
        break;
    }
}

void VirtualPointerDesktop::incoming() {
    if (pointer_ && !connection_->readIncoming()) {
        lost();
    }
}

void VirtualPointerDesktop::lost() {
    if (!pointer_) {
        return;
    }
    std::fputs("tavrel: the Wayland compositor closed the connection of the virtual pointer; the clicks go "
               "the X11 way\n",
               stderr);
    readable_.setEnabled(false);
    writable_.setEnabled(false);
    pointer_.reset();
    connection_.reset();
    // What never reached the compositor goes the X11 way, once, in its order.
    for (const Unwritten& unwritten : std::exchange(unwritten_, {})) {
        sendX11(unwritten.event);
    }
}

void VirtualPointerDesktop::sendX11(ButtonEvent event) {
    Route& route = pressRoute(event.button);
    if (!event.pressed && route == Route::Compositor) {
        // Its press went to the compositor that is gone: X never saw it, and a release alone is no click.
        route = Route::None;
        return;
    }
    x11().button(event);
    route = event.pressed ? Route::X11 : Route::None;
}

VirtualPointerDesktop::Route& VirtualPointerDesktop::pressRoute(MouseButton button) {
    return pressRoutes_.at(static_cast<std::size_t>(button));
}

} // namespace tavrel::linuxqt
