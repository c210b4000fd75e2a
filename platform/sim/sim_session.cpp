#include "platform/sim/sim_session.h"

#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <chrono>
#include <stdexcept>

namespace tavrel::sim {

using namespace tavrel::toolkit;

SimSession::SimSession() : app_(platform_), program_(app_) {
    program_.start();
}

void SimSession::run(Duration duration) {
    const Instant until = now() + duration;
    while (!app_.ended()) {
        const auto due = app_.scheduler().nextDue();
        if (!due || *due > until) {
            break;
        }
        // One delivery at a time: a handler's sleep may carry the clock past `until`, and what falls due
        // after it belongs to the next run.
        platform_.simClock().advanceTo(*due);
        app_.scheduler().runOneDue();
    }
    platform_.simClock().advanceTo(until);
}

long long SimSession::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now()).count();
}

SimWindowPeer& SimSession::mainPeer() const {
    SimWindowPeer* window = platform_.window("frmMain");
    if (window == nullptr) {
        throw std::logic_error("the main window has not been created");
    }
    return *window;
}

const SimWindowPeer& SimSession::mainWindow() const {
    return mainPeer();
}

const SimWindowPeer& SimSession::indicator() const {
    SimWindowPeer* window = platform_.window("frmWorking");
    if (window == nullptr) {
        throw std::logic_error("the indicator has not been created");
    }
    return *window;
}

const SimControlPeer& SimSession::screen(std::string_view control) const {
    return mainPeer().control(control);
}

std::string SimSession::listText(std::string_view list) const {
    const auto& peer = screen(list);
    const auto& items = peer.control().row().items;
    const int index = peer.listIndex();
    return index >= 0 && index < static_cast<int>(items.size())
               ? std::string(items[static_cast<std::size_t>(index)])
               : std::string();
}

const std::string& SimSession::focused() const {
    return mainPeer().focusedName();
}

Control& SimSession::userTarget(std::string_view name) {
    Control& control = mainPeer().control(name).control();
    if (!app_.ended()) {
        mainPeer().point();
        mainPeer().activate(); // a press into a window activates it
    }
    return control;
}

void SimSession::pointAt(std::string_view control) {
    mainPeer().control(control); // a control the window has
    mainPeer().point();
}

void SimSession::pointElsewhere() {
    desktop().pointerWindow = 0;
}

void SimSession::pressAndRelease(std::string_view name, MouseButton button, bool secondOfDouble) {
    Control& control = userTarget(name);
    PointerInput& pointer = control.form().pointer();
    const bool reachesControl = pointer.press(&control, button, secondOfDouble);
    pointer.release(&control, button);
    if (reachesControl && button == MouseButton::Left) {
        mainPeer().control(name).nativeClick();
    }
}

void SimSession::click(std::string_view name) {
    pressAndRelease(name, MouseButton::Left, false);
}

void SimSession::doubleClick(std::string_view name) {
    pressAndRelease(name, MouseButton::Left, false);
    pressAndRelease(name, MouseButton::Left, true);
}

void SimSession::rightClick(std::string_view name) {
    pressAndRelease(name, MouseButton::Right, false);
}

void SimSession::middleClick(std::string_view name) {
    pressAndRelease(name, MouseButton::Middle, false);
}

void SimSession::wheel(std::string_view name, int notches) {
    Control& control = userTarget(name);
    control.form().pointer().wheel(&control, notches * wheelDeltaPerNotch);
}

void SimSession::key(Key key) {
    if (key == Key::AltF4) {
        closeMain();
        return;
    }
    Control* focused = program_.frmMain().focused();
    if (focused == nullptr || !mainPeer().holdsKeyboardFocus()) {
        return;
    }
    if (key == Key::Space) {
        if (dynamic_cast<CommandButton*>(focused) != nullptr ||
            dynamic_cast<OptionButton*>(focused) != nullptr || dynamic_cast<CheckBox*>(focused) != nullptr) {
            click(focused->name());
        }
        return;
    }
    if (auto* list = dynamic_cast<ComboBox*>(focused)) {
        const int step = key == Key::Up || key == Key::Left      ? -1
                         : key == Key::Down || key == Key::Right ? 1
                                                                 : 0;
        const int next = list->ListIndex() + step;
        if (step != 0 && next >= 0 && next < list->ListCount()) {
            list->userPick(next);
        }
    }
}

void SimSession::contextMenu(std::string_view box, Duration openFor) {
    rightClick(box);
    run(openFor);
}

void SimSession::focusOtherWindow() {
    // The user clicks into the other program's window: the pointer is there now.
    desktop().focusedWindow = 0;
    pointElsewhere();
}

void SimSession::type(std::string_view box, std::string_view characters) {
    dynamic_cast<TextBox&>(userTarget(box)).userType(characters);
}

void SimSession::backspace(std::string_view box, int count) {
    dynamic_cast<TextBox&>(userTarget(box)).userBackspace(count);
}

void SimSession::paste(std::string_view box, std::string text) {
    dynamic_cast<TextBox&>(userTarget(box)).userReplaceText(std::move(text));
}

void SimSession::focus(std::string_view control) {
    program_.frmMain().userFocus(userTarget(control));
}

void SimSession::tab(bool forward) {
    program_.frmMain().userTab(forward);
}

void SimSession::pick(std::string_view list, std::string_view item) {
    auto& combo = dynamic_cast<ComboBox&>(userTarget(list));
    const auto& items = combo.row().items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == item) {
            combo.userPick(static_cast<int>(i));
            return;
        }
    }
    throw std::logic_error("no item " + std::string(item) + " in " + std::string(list));
}

void SimSession::closeMain() {
    program_.frmMain().userClose();
}

void SimSession::minimiseMain() {
    mainPeer().userSetState(WindowState::Minimized);
}

void SimSession::restoreMain() {
    pointElsewhere(); // on the taskbar's button
    mainPeer().userSetState(WindowState::Normal);
    mainPeer().activate(); // the taskbar button brings the window to the front with the focus
}

void SimSession::holdF9(Duration held, Duration startingIn) {
    desktop().pressF9(now() + startingIn, held);
}

} // namespace tavrel::sim
