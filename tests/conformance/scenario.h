#pragma once
// A scenario is data: the user's actions in order, with checks of what a person or the OS sees between
// them. The builders below keep the table readable; the runner (runner.h) plays a scenario on a driver.
#include "tests/conformance/driver.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavrel::conformance {

enum class Op {
    // actions
    Click,
    DoubleClick,
    RightClick,
    MiddleClick,
    Wheel,
    Key,
    Tab,
    ShiftTab,
    TypeOver,
    Pick,
    ContextMenu,
    DragWindow,
    Minimise,
    Restore,
    Close,
    EndSession,
    TapF9, // tapped (about 60 ms) and tapped again until the Start button's caption changes
    HoldF9,
    FocusOther,
    PointAt,
    Advance,
    AdvanceJustBefore, // to just before `time` after the mark, less the driver's tolerance
    AdvanceJustAfter,  // to `time` after the mark, plus the driver's tolerance
    Mark,
    // checks
    ExpectText,
    ExpectChecked,
    ExpectEnabled,
    ExpectVisible,
    ExpectFocus,
    ExpectHoldsFocus,
    ExpectState,
    ExpectClientHeight,
    ExpectIndicator,
    ExpectFits,
    ExpectEnded,
    ExpectPresses,  // the presses of one button since the mark, at these times
    ExpectCommands, // the commands since the mark, in order
};

struct Step {
    Op op;
    std::string_view control{};
    std::string_view text{};
    int number = 0; // notches, key, modifiers, pixels, twips, a flag, a button
    int number2 = 0;
    Ms time{};
    std::vector<long long> times{};   // ExpectPresses, in ms since the mark
    std::vector<std::string> lines{}; // ExpectCommands
};

struct Scenario {
    std::string_view name; // letters, digits and underscores: it names the test
    std::vector<Step> steps;
};

// The one table, played on every realisation.
const std::vector<Scenario>& scenarios();

// --- builders ---------------------------------------------------------------------------------------
inline Step click(std::string_view c) {
    return {.op = Op::Click, .control = c};
}
inline Step doubleClick(std::string_view c) {
    return {.op = Op::DoubleClick, .control = c};
}
inline Step rightClick(std::string_view c) {
    return {.op = Op::RightClick, .control = c};
}
inline Step middleClick(std::string_view c) {
    return {.op = Op::MiddleClick, .control = c};
}
inline Step wheel(std::string_view c, int notches) {
    return {.op = Op::Wheel, .control = c, .number = notches};
}
inline Step key(Key k, unsigned modifiers = NoModifier) {
    return {.op = Op::Key, .number = static_cast<int>(k), .number2 = static_cast<int>(modifiers)};
}
inline Step tab() {
    return {.op = Op::Tab};
}
inline Step shiftTab() {
    return {.op = Op::ShiftTab};
}
inline Step typeOver(std::string_view box, std::string_view text) {
    return {.op = Op::TypeOver, .control = box, .text = text};
}
inline Step pick(std::string_view list, std::string_view item) {
    return {.op = Op::Pick, .control = list, .text = item};
}
inline Step contextMenu(std::string_view box, Ms openFor) {
    return {.op = Op::ContextMenu, .control = box, .time = openFor};
}
inline Step dragWindow(int dx, int dy, Ms heldFor) {
    return {.op = Op::DragWindow, .number = dx, .number2 = dy, .time = heldFor};
}
inline Step minimise() {
    return {.op = Op::Minimise};
}
inline Step restore() {
    return {.op = Op::Restore};
}
inline Step closeWindow() {
    return {.op = Op::Close};
}
inline Step endSession() {
    return {.op = Op::EndSession};
}
inline Step tapF9(unsigned modifiers = NoModifier) {
    return {.op = Op::TapF9, .number = static_cast<int>(modifiers)};
}
inline Step holdF9(Ms held, unsigned modifiers = NoModifier) {
    return {.op = Op::HoldF9, .number = static_cast<int>(modifiers), .time = held};
}
inline Step focusOtherWindow() {
    return {.op = Op::FocusOther};
}
inline Step pointAt(std::string_view c) {
    return {.op = Op::PointAt, .control = c};
}
inline Step pointAway() {
    return {.op = Op::PointAt};
}
inline Step advance(Ms time) {
    return {.op = Op::Advance, .time = time};
}
// Time passes after the program has ended: nothing of it can run any more, so a driver needs no long
// stretch of real time for it.
inline Step advanceAfterTheEnd(Ms time) {
    return {.op = Op::Advance, .number = 1, .time = time};
}
inline Step advanceJustBefore(Ms sinceMark) {
    return {.op = Op::AdvanceJustBefore, .time = sinceMark};
}
inline Step advanceJustAfter(Ms sinceMark) {
    return {.op = Op::AdvanceJustAfter, .time = sinceMark};
}
inline Step mark() {
    return {.op = Op::Mark};
}

inline Step expectText(std::string_view c, std::string_view text) {
    return {.op = Op::ExpectText, .control = c, .text = text};
}
inline Step expectChecked(std::string_view c, bool on) {
    return {.op = Op::ExpectChecked, .control = c, .number = on};
}
inline Step expectEnabled(std::string_view c, bool on) {
    return {.op = Op::ExpectEnabled, .control = c, .number = on};
}
inline Step expectVisible(std::string_view c, bool on) {
    return {.op = Op::ExpectVisible, .control = c, .number = on};
}
inline Step expectFocus(std::string_view c) {
    return {.op = Op::ExpectFocus, .control = c};
}
inline Step expectHoldsFocus(bool holds) {
    return {.op = Op::ExpectHoldsFocus, .number = holds};
}
inline Step expectState(WindowState state) {
    return {.op = Op::ExpectState, .number = static_cast<int>(state)};
}
inline Step expectClientHeight(int twips) {
    return {.op = Op::ExpectClientHeight, .number = twips};
}
inline Step expectIndicator(bool shown) {
    return {.op = Op::ExpectIndicator, .number = shown};
}
inline Step expectFits(std::string_view c) {
    return {.op = Op::ExpectFits, .control = c};
}
inline Step expectEnded(bool ended) {
    return {.op = Op::ExpectEnded, .number = ended};
}
inline Step expectPresses(MouseButton button, std::vector<long long> msSinceMark) {
    return {.op = Op::ExpectPresses, .number = static_cast<int>(button), .times = std::move(msSinceMark)};
}
inline Step expectCommands(std::vector<std::string> lines) {
    return {.op = Op::ExpectCommands, .lines = std::move(lines)};
}

} // namespace tavrel::conformance
