#include "tests/linux/program_fixture.h"

#include "platform/linux/qt/appearance.h"
#include "tests/linux/on_display.h"
#include "tests/linux/xdotool.h"

#include <QApplication>

namespace tavrel::linuxqt::testing {

using namespace std::chrono_literals;
using namespace tavrel::toolkit;

void ProgramOnX::SetUp() {
    if (testDisplay() == nullptr) {
        GTEST_SKIP() << noDisplayMessage;
    }
    under_ = std::make_unique<ProgramUnderTest>(programs());
    ASSERT_TRUE(under_->started()) << "the main window never got the focus";
}

std::string ProgramOnX::textOf(std::string_view name) const {
    return main().control<TextBox>(name).Text();
}

std::string ProgramOnX::focused() const {
    return main().focused() != nullptr ? std::string(main().focused()->name()) : "";
}

bool ProgramOnX::qtFocusIn(std::string_view name) const {
    return QApplication::focusWidget() == &widget(name);
}

bool ProgramOnX::running() const {
    return main().control<CommandButton>("cmdStart").Caption() == "Stop";
}

bool ProgramOnX::expand() {
    clickOn("Label3");
    return waitUntil([&] { return mainWidget().height() == pixels(7035); });
}

bool ProgramOnX::focusOn(std::string_view name) {
    const auto hasIt = [&] { return focused() == name && qtFocusIn(name); };
    for (int attempt = 0; attempt < 3 && !hasIt(); ++attempt) {
        clickOn(name);
        waitUntil(hasIt, 2s);
    }
    return hasIt();
}

bool ProgramOnX::typeOver(std::string_view box, const std::string& text) {
    input().control("a");
    return typeText(text) && waitUntil([&] { return textOf(box) == text; }, 3s);
}

bool ProgramOnX::tapF9Until(bool wantRunning) {
    for (int attempt = 0; attempt < 10 && running() != wantRunning; ++attempt) {
        // Released by the X server's clock: a tap seen by the poll blocks this thread for 100 ms, and a
        // release sent from here would come only after it, seen by the next poll too.
        input().holdFor({"F9"}, 60);
        waitUntil([&] { return running() == wantRunning; }, 250ms);
    }
    return running() == wantRunning;
}

} // namespace tavrel::linuxqt::testing
