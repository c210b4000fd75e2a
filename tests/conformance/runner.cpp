#include "tests/conformance/runner.h"

#include <algorithm>
#include <sstream>

namespace tavrel::conformance {
namespace {

using namespace std::chrono_literals;

// Long enough for F9 to be seen: the key is polled every 100 ms and a tap may fall between two polls.
constexpr Ms f9Tap = 60ms;
constexpr int f9Attempts = 10;
// A check that fails is tried again while the window system may still be catching up.
constexpr int settleAttempts = 40;

const char* buttonName(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return "left";
    case MouseButton::Right:
        return "right";
    case MouseButton::Middle:
        return "middle";
    }
    return "?";
}

std::string describe(const std::vector<long long>& times) {
    std::ostringstream out;
    out << '[';
    for (std::size_t i = 0; i < times.size(); ++i) {
        out << (i ? ", " : "") << times[i];
    }
    out << ']';
    return out.str();
}

std::string describe(const std::vector<std::string>& lines) {
    std::ostringstream out;
    out << '[';
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out << (i ? ", " : "") << '"' << lines[i] << '"';
    }
    out << ']';
    return out.str();
}

std::vector<long long> pressTimes(Driver& driver, MouseButton button) {
    std::vector<long long> times;
    for (const ButtonEvent& event : driver.buttonEvents()) {
        if (event.button == button && event.press) {
            times.push_back(event.at.count());
        }
    }
    return times;
}

// Under emulation the same number of presses, each after the one before; their times are not judged.
bool sameCountInOrder(const std::vector<long long>& seen, const std::vector<long long>& expected) {
    return seen.size() == expected.size() && std::is_sorted(seen.begin(), seen.end());
}

bool withinTolerance(const std::vector<long long>& seen, const std::vector<long long>& expected,
                     Ms tolerance) {
    if (seen.size() != expected.size()) {
        return false;
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (std::llabs(seen[i] - expected[i]) > tolerance.count()) {
            return false;
        }
    }
    return true;
}

// One check: empty when it holds, else what was seen.
std::optional<std::string> check(const Step& step, Driver& driver) {
    const auto expectSame = [](const auto& seen, const auto& wanted) -> std::optional<std::string> {
        if (seen == wanted) {
            return std::nullopt;
        }
        std::ostringstream out;
        out << "saw " << seen << ", wanted " << wanted;
        return out.str();
    };
    const bool flag = step.number != 0;
    switch (step.op) {
    case Op::ExpectText:
        return expectSame('"' + driver.text(step.control) + '"', '"' + std::string(step.text) + '"');
    case Op::ExpectChecked:
        return expectSame(driver.checked(step.control), flag);
    case Op::ExpectEnabled:
        return expectSame(driver.enabled(step.control), flag);
    case Op::ExpectVisible:
        return expectSame(driver.visible(step.control), flag);
    case Op::ExpectFocus:
        return expectSame(driver.focusedControl(), std::string(step.control));
    case Op::ExpectHoldsFocus:
        return expectSame(driver.holdsKeyboardFocus(), flag);
    case Op::ExpectState:
        return expectSame(driver.windowState() == WindowState::Minimised ? "minimised" : "normal",
                          static_cast<WindowState>(step.number) == WindowState::Minimised ? "minimised"
                                                                                          : "normal");
    case Op::ExpectClientHeight:
        return expectSame(driver.clientHeightTwips(), step.number);
    case Op::ExpectIndicator:
        return expectSame(driver.indicatorVisible(), flag);
    case Op::ExpectFits:
        return expectSame(driver.textFitsItsBox(step.control), true);
    case Op::ExpectEnded:
        return expectSame(driver.ended(), flag);
    case Op::ExpectPresses: {
        const auto seen = pressTimes(driver, static_cast<MouseButton>(step.number));
        if (driver.timesAreEmulated()) {
            if (sameCountInOrder(seen, step.times)) {
                return std::nullopt;
            }
            return std::string(buttonName(static_cast<MouseButton>(step.number))) + " presses at " +
                   describe(seen) + " ms, wanted " + std::to_string(step.times.size()) +
                   " in order (times not judged under emulation)";
        }
        if (withinTolerance(seen, step.times, driver.timingTolerance())) {
            return std::nullopt;
        }
        return std::string(buttonName(static_cast<MouseButton>(step.number))) + " presses at " +
               describe(seen) + " ms, wanted " + describe(step.times) + " within " +
               std::to_string(driver.timingTolerance().count()) + " ms";
    }
    case Op::ExpectCommands: {
        std::vector<std::string> seen;
        for (const Command& command : driver.commands()) {
            seen.push_back(command.line);
        }
        return expectSame(describe(seen), describe(step.lines));
    }
    default:
        return std::nullopt;
    }
}

bool isCheck(Op op) {
    return op >= Op::ExpectText;
}

// F9 tapped until the click run changes state (a tap may fall between two polls).
bool tapF9UntilToggled(Driver& driver, unsigned modifiers) {
    const std::string before = driver.text("cmdStart");
    for (int attempt = 0; attempt < f9Attempts; ++attempt) {
        driver.holdF9(f9Tap, modifiers);
        if (driver.text("cmdStart") != before) {
            return true;
        }
        driver.advance(100ms);
        if (driver.text("cmdStart") != before) {
            return true;
        }
    }
    return false;
}

// Performs one action; false (with a reason) when it could not be completed.
std::optional<std::string> perform(const Step& step, Driver& driver) {
    switch (step.op) {
    case Op::Click:
        driver.click(step.control);
        break;
    case Op::DoubleClick:
        driver.doubleClick(step.control);
        break;
    case Op::RightClick:
        driver.rightClick(step.control);
        break;
    case Op::MiddleClick:
        driver.middleClick(step.control);
        break;
    case Op::Wheel:
        driver.wheel(step.control, step.number);
        break;
    case Op::Key:
        driver.key(static_cast<Key>(step.number), static_cast<unsigned>(step.number2));
        break;
    case Op::Tab:
        driver.tab();
        break;
    case Op::ShiftTab:
        driver.shiftTab();
        break;
    case Op::TypeOver:
        driver.typeOver(step.control, step.text);
        break;
    case Op::Pick:
        driver.pick(step.control, step.text);
        break;
    case Op::ContextMenu:
        driver.openContextMenu(step.control, step.time);
        break;
    case Op::DragWindow:
        driver.dragWindow(step.number, step.number2, step.time);
        break;
    case Op::Minimise:
        driver.minimiseWindow();
        break;
    case Op::Restore:
        driver.restoreWindow();
        break;
    case Op::Close:
        driver.closeWindow();
        break;
    case Op::EndSession:
        driver.endSession();
        break;
    case Op::TapF9:
        if (!tapF9UntilToggled(driver, static_cast<unsigned>(step.number))) {
            return "F9 tapped " + std::to_string(f9Attempts) + " times did not toggle the click run";
        }
        break;
    case Op::HoldF9:
        driver.holdF9(step.time, static_cast<unsigned>(step.number));
        break;
    case Op::FocusOther:
        driver.focusOtherWindow();
        break;
    case Op::PointAt:
        driver.pointAt(step.control);
        break;
    case Op::Advance:
        driver.advance(step.time);
        break;
    case Op::AdvanceJustBefore: {
        const Ms target = step.time - driver.timingTolerance() - 1ms;
        if (target > driver.now()) {
            driver.advance(target - driver.now());
        }
        break;
    }
    case Op::AdvanceJustAfter: {
        const Ms target = step.time + driver.timingTolerance();
        if (target > driver.now()) {
            driver.advance(target - driver.now());
        }
        break;
    }
    case Op::Mark:
        driver.mark();
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::string where(const Scenario& scenario, std::size_t index) {
    return std::string(scenario.name) + ", step " + std::to_string(index + 1) + ": ";
}

} // namespace

std::optional<Capability> capabilityFor(const Step& step) {
    switch (step.op) {
    case Op::DoubleClick:
        return Capability::DoubleClick;
    case Op::RightClick:
        return Capability::RightClick;
    case Op::Wheel:
        return Capability::Wheel;
    case Op::ContextMenu:
        return Capability::ContextMenu;
    case Op::DragWindow:
        return Capability::DragWindow;
    case Op::Minimise:
    case Op::Restore:
    case Op::Close:
        return Capability::WindowManager;
    case Op::Key:
        if (static_cast<Key>(step.number) == Key::F4 && (static_cast<unsigned>(step.number2) & Alt) != 0) {
            return Capability::AltF4;
        }
        return std::nullopt;
    case Op::EndSession:
        return Capability::SessionEnd;
    case Op::TapF9:
    case Op::HoldF9:
        return step.number != NoModifier ? std::optional(Capability::F9WithModifiers) : std::nullopt;
    case Op::FocusOther:
    case Op::ExpectHoldsFocus:
        return Capability::ForeignFocus;
    case Op::Advance:
        if (step.number != 0) {
            return std::nullopt; // after the end
        }
        return step.time >= 10s ? std::optional(Capability::LongTime) : std::nullopt;
    case Op::AdvanceJustBefore:
    case Op::AdvanceJustAfter:
        return step.time >= 10s ? std::optional(Capability::LongTime) : std::nullopt;
    case Op::ExpectFits:
        return Capability::TextLayout;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> missingCapability(const Scenario& scenario, const Driver& driver) {
    for (const Step& step : scenario.steps) {
        if (const auto needed = capabilityFor(step)) {
            if (Support support = driver.supports(*needed); !support.supported) {
                return support.reason;
            }
        }
        // Time held open in a menu or a drag is time passing too.
        if ((step.op == Op::ContextMenu || step.op == Op::DragWindow) && step.time >= 10s) {
            if (Support support = driver.supports(Capability::LongTime); !support.supported) {
                return support.reason;
            }
        }
    }
    return std::nullopt;
}

Outcome play(const Scenario& scenario, Driver& driver) {
    Outcome outcome;
    if (auto reason = missingCapability(scenario, driver)) {
        outcome.skipped = std::move(reason);
        return outcome;
    }
    driver.mark();
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
        const Step& step = scenario.steps[i];
        if (!isCheck(step.op)) {
            if (auto failed = perform(step, driver)) {
                outcome.failures.push_back(where(scenario, i) + *failed);
                return outcome; // what follows depends on this action
            }
            continue;
        }
        std::optional<std::string> failed = check(step, driver);
        for (int attempt = 0; failed && attempt < settleAttempts && driver.settle(); ++attempt) {
            failed = check(step, driver);
        }
        if (failed) {
            outcome.failures.push_back(where(scenario, i) + *failed);
        }
    }
    return outcome;
}

} // namespace tavrel::conformance
