#include "platform/sim/sim_peers.h"

#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <stdexcept>
#include <string>

namespace tavrel::sim {

void SimControlPeer::takeFocus() {
    window_.setFocusedName(control_.name());
}

void SimControlPeer::nativeClick() {
    using toolkit::ControlKind;
    switch (control_.kind()) {
    case ControlKind::CommandButton:
        static_cast<toolkit::CommandButton&>(control_).userClick();
        break;
    case ControlKind::OptionButton:
        static_cast<toolkit::OptionButton&>(control_).userClick();
        break;
    case ControlKind::CheckBox:
        static_cast<toolkit::CheckBox&>(control_).userClick();
        break;
    default:
        break;
    }
}

std::unique_ptr<toolkit::ControlPeer> SimWindowPeer::createControl(toolkit::Control& control) {
    auto peer = std::make_unique<SimControlPeer>(*this, control);
    controls_[std::string(control.name())] = peer.get();
    return peer;
}

SimControlPeer& SimWindowPeer::control(std::string_view name) const {
    const auto found = controls_.find(name);
    if (found == controls_.end()) {
        throw std::logic_error("no control " + std::string(name) + " on the screen");
    }
    return *found->second;
}

void SimWindowPeer::showOuterSize(int widthTwips, int heightTwips) {
    width_ = widthTwips;
    height_ = heightTwips;
}

void SimWindowPeer::showPosition(int leftTwips, int topTwips) {
    left_ = leftTwips;
    top_ = topTwips;
}

void SimWindowPeer::showWindowState(toolkit::WindowState state) {
    // As the window system does it: restoring a minimised window activates it, minimising hands the
    // keyboard focus on, and a window already in the state asked for is left alone.
    if (state == state_) {
        return;
    }
    state_ = state;
    if (state == toolkit::WindowState::Minimized) {
        leaveThePointer();
        if (holdsKeyboardFocus()) {
            desktop_.focusedWindow = 0;
        }
    } else if (visible_) {
        activate();
    }
}

void SimWindowPeer::showVisible(bool visible) {
    const bool appears = visible && !visible_;
    visible_ = visible;
    // A borderless window (the indicator) is shown without taking the focus.
    if (appears && form_.data().border != toolkit::BorderStyle::None &&
        state_ == toolkit::WindowState::Normal) {
        activate();
    } else if (!visible && holdsKeyboardFocus()) {
        desktop_.focusedWindow = 0;
    }
    if (!visible) {
        leaveThePointer();
    }
}

void SimWindowPeer::leaveThePointer() {
    // A window that leaves the screen is no longer under the pointer; one that comes back is not under it
    // again until the user points at it.
    if (desktop_.pointerWindow == handle_) {
        desktop_.pointerWindow = 0;
    }
}

void SimWindowPeer::activate() {
    desktop_.focusedWindow = handle_;
}

void SimWindowPeer::userSetState(toolkit::WindowState state) {
    showWindowState(state);
    form_.userSetWindowState(state);
}

} // namespace tavrel::sim
