#include "tests/linux/program_fixture.h"

#include "platform/linux/qt/appearance.h"
#include "tests/linux/on_display.h"
#include "tests/linux/x_window_manager.h"
#include "tests/linux/xdotool.h"

#include <QApplication>

namespace tavrel::linuxqt::testing {

using namespace std::chrono_literals;
using namespace tavrel::toolkit;

SystemPrograms missingPrograms() {
    return {.systemctl = "/nonexistent/systemctl",
            .loginctl = "/nonexistent/loginctl",
            .urlOpener = "/nonexistent/xdg-open"};
}

void ProgramOnX::SetUp() {
    if (testDisplay() == nullptr) {
        GTEST_SKIP() << noDisplayMessage;
    }
    input_ = std::make_unique<XInput>(*testDisplay());
    platform_ = std::make_unique<PlatformOnMovableClock>(*testDisplay(), programs());
    app_ = std::make_unique<Application>(*platform_);
    platform_->attach(*app_);
    program_ = std::make_unique<app::Program>(*app_);
    platform_->start([this] { program_->start(); });
    ASSERT_TRUE(waitUntil([this] { return mainWidget().isActiveWindow(); }))
        << "the main window never got the focus";
}

void ProgramOnX::TearDown() {
    if (testDisplay() == nullptr) {
        return;
    }
    program_.reset();
    app_.reset();
    platform_.reset();
    pump(50ms);
    // Qt counts a press as the second of a double click across windows: the next test's first click
    // on the same spot must not be one.
    const auto doubleClickTime = std::chrono::milliseconds(QApplication::doubleClickInterval());
    const auto since = std::chrono::steady_clock::now() - lastClick_;
    if (since < doubleClickTime) {
        pump(std::chrono::ceil<std::chrono::milliseconds>(doubleClickTime - since));
    }
}

QWidget& ProgramOnX::mainWidget() const {
    return dynamic_cast<FormWindowPeer&>(*main().peer()).widget();
}

QWidget& ProgramOnX::widget(std::string_view name) const {
    return *dynamic_cast<WidgetPeer&>(*main().control<Control>(name).peer()).widget();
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

void ProgramOnX::clickOn(QWidget& target) {
    // A click right after the window changed its size must land on the window the X server has.
    XWindowManager windowManager(*testDisplay());
    waitUntil([&] {
        QWidget& window = *target.window();
        return windowManager.heightOnServer(window.winId()) ==
               static_cast<int>(window.height() * window.devicePixelRatioF());
    });
    // XTest places the pointer in the screen's device pixels, Qt in its scaled ones.
    const QPointF centre = QPointF(target.mapToGlobal(target.rect().center())) * target.devicePixelRatioF();
    input_->moveTo(static_cast<int>(centre.x()), static_cast<int>(centre.y()));
    input_->click();
    lastClick_ = std::chrono::steady_clock::now();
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
    input_->control("a");
    return typeText(text) && waitUntil([&] { return textOf(box) == text; }, 3s);
}

bool ProgramOnX::tapF9Until(bool wantRunning) {
    for (int attempt = 0; attempt < 10 && running() != wantRunning; ++attempt) {
        // Released by the X server's clock: a tap seen by the poll blocks this thread for 100 ms, and a
        // release sent from here would come only after it, seen by the next poll too.
        input_->holdFor({"F9"}, 60);
        waitUntil([&] { return running() == wantRunning; }, 250ms);
    }
    return running() == wantRunning;
}

} // namespace tavrel::linuxqt::testing
