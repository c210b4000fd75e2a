/*
 * Turns a conformance test's user actions into calls on one simulated session and reads the
 * outcome back from that session's controls and its recording desktop. Dragging and holding F9
 * also run the virtual clock for as long as they last, so whatever falls due in that time happens
 * before the call returns. The two event queries skip what was recorded before mark_ and give the
 * rest as time since it, so a test marks first, then acts, then asks. makeDriver hands the driver
 * out behind the Driver interface.
 */
#include "tests/conformance/sim_driver.h"

#include "tests/conformance/driver_factory.h"
#include "toolkit/form.h"

#include <algorithm>

namespace tavrel::conformance {

using sim::SimSession;

Support SimDriver::supports(Capability capability) const {
    if (capability == Capability::TextLayout) {
        return {false, "the simulation draws no text: where a caption breaks is seen only on a real toolkit"};
    }
    return {};
}

// Modifiers matter for F4 alone: with Alt it becomes the session's single AltF4 key, and without
// Alt it sends nothing. The other keys go through with their modifiers dropped.
void SimDriver::key(Key key, unsigned modifiers) {
    switch (key) {
    case Key::Enter:
        session_.key(SimSession::Key::Enter);
        break;
    case Key::Escape:
        session_.key(SimSession::Key::Escape);
        break;
    case Key::Space:
        session_.key(SimSession::Key::Space);
        break;
    case Key::Up:
        session_.key(SimSession::Key::Up);
        break;
    case Key::Down:
        session_.key(SimSession::Key::Down);
        break;
    case Key::Left:
        session_.key(SimSession::Key::Left);
        break;
    case Key::Right:
        session_.key(SimSession::Key::Right);
        break;
    case Key::F4:
        if ((modifiers & Alt) != 0) {
            session_.key(SimSession::Key::AltF4);
        }
        break;
    }
}

void SimDriver::dragWindow(int /*dxPixels*/, int /*dyPixels*/, Ms heldFor) {
    // Where the window stands is the window system's business; the program sees only the time pass.
    session_.run(heldFor);
}

void SimDriver::holdF9(Ms held, unsigned /*modifiers*/) {
    // The simulated keyboard reports F9 alone: modifiers never reach the poll.
    session_.holdF9(held);
    // holdF9 leaves the clock where it is, so the same span is run here to let the polls see the
    // key down.
    session_.run(held);
}

std::string SimDriver::text(std::string_view control) {
    // A combo box is read through listText, the other kinds of control through caption.
    if (session_.screen(control).control().kind() == toolkit::ControlKind::ComboBox) {
        return session_.listText(control);
    }
    return session_.caption(control);
}

WindowState SimDriver::windowState() {
    return session_.mainWindow().state() == toolkit::WindowState::Minimized ? WindowState::Minimised
                                                                            : WindowState::Normal;
}

int SimDriver::clientHeightTwips() {
    const auto& data = session_.mainWindow().form().data();
    // The main window's height includes its caption and frame, so both allowances from the form's
    // data come off.
    return session_.mainWindow().heightTwips() - data.captionAllowance - data.frameAllowance;
}

std::vector<ButtonEvent> SimDriver::buttonEvents() {
    std::vector<ButtonEvent> events;
    for (const auto& event : session_.desktop().mouseEvents) {
        // An event at the very instant of the mark is kept.
        if (event.at < mark_) {
            continue;
        }
        const Ms at = sinceMark(event.at);
        // One recorded call can carry several flags, such as a press and a release together, so it
        // may give several entries with the same time.
        for (const toolkit::ButtonEvent& each : toolkit::buttonEvents(event.flags)) {
            events.push_back({each.button, each.pressed, at});
        }
    }
    return events;
}

std::vector<Command> SimDriver::commands() {
    std::vector<Command> found;
    for (const auto& call : session_.desktop().shellCalls) {
        if (call.at >= mark_) {
            found.push_back({call.commandLine, sinceMark(call.at)});
        }
    }
    for (const auto& open : session_.desktop().urlOpens) {
        if (open.at >= mark_) {
            found.push_back({open.operation + " " + open.file, sinceMark(open.at)});
        }
    }
    // The two logs were appended one after the other, so a shell call at 500 ms stands before an
    // address opened at 200 ms until this sort. At equal times the stable sort keeps shell calls
    // first.
    std::stable_sort(found.begin(), found.end(),
                     [](const Command& a, const Command& b) { return a.at < b.at; });
    return found;
}

std::unique_ptr<Driver> makeDriver() {
    return std::make_unique<SimDriver>();
}

std::string driverUnavailable() {
    return {};
}

} // namespace tavrel::conformance
