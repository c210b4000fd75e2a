#include "tests/linux/program_under_test.h"

#include "tests/linux/on_display.h"

#include <QApplication>
#include <QTimer>

namespace tavrel::linuxqt::testing {

using namespace std::chrono_literals;

// A start takes a moment on a quiet machine; the wait ends as soon as the window has the focus, and is
// long only for a machine kept busy by other work.
constexpr auto startLimit = 30s;

SystemPrograms missingPrograms() {
    return {.systemctl = "/nonexistent/systemctl",
            .loginctl = "/nonexistent/loginctl",
            .urlOpener = "/nonexistent/xdg-open"};
}

ProgramUnderTest::ProgramUnderTest(SystemPrograms programs, const DesktopFactory& desktop)
    : input_(*testDisplay()), windowManager_(*testDisplay()),
      platform_(std::make_unique<PlatformOnMovableClock>(*testDisplay(), std::move(programs))) {
    if (desktop) {
        platform_->useDesktop(desktop(*platform_));
    }
    app_ = std::make_unique<toolkit::Application>(*platform_);
    platform_->attach(*app_);
    program_ = std::make_unique<app::Program>(*app_);
    platform_->start([this] { program_->start(); });
    started_ = waitUntil([this] { return mainWidget().isActiveWindow(); }, startLimit);
}

ProgramUnderTest::~ProgramUnderTest() {
    const bool ended = app_->ended();
    program_.reset();
    app_.reset();
    platform_.reset();
    if (ended) {
        // The program's end asked every event loop of the thread to leave, and Qt then leaves each new
        // one at once; a turn of the application's own loop clears that for the next program.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    pump(50ms);
    // Qt counts a press as the second of a double click across windows: the next program's first click
    // on the same spot must not be one.
    const auto doubleClickTime = std::chrono::milliseconds(QApplication::doubleClickInterval());
    const auto since = std::chrono::steady_clock::now() - lastPress_;
    if (since < doubleClickTime) {
        pump(std::chrono::ceil<std::chrono::milliseconds>(doubleClickTime - since));
    }
}

FormWidget& ProgramUnderTest::mainWidget() const {
    return dynamic_cast<FormWindowPeer&>(*main().peer()).widget();
}

FormWidget& ProgramUnderTest::indicatorWidget() const {
    return dynamic_cast<FormWindowPeer&>(*program_->frmWorking().peer()).widget();
}

QWidget& ProgramUnderTest::widget(std::string_view control) const {
    return *dynamic_cast<WidgetPeer&>(*main().control<toolkit::Control>(control).peer()).widget();
}

void ProgramUnderTest::moveTo(QPoint at, const QWidget& on) {
    const QWidget& window = *on.window();
    const qreal ratio = window.devicePixelRatioF();
    waitUntil([&] {
        return windowManager_.heightOnServer(window.winId()) == static_cast<int>(window.height() * ratio);
    });
    // XTest places the pointer in the screen's device pixels, Qt in its scaled ones. The pointer comes in
    // two steps, as a hand moves it: a press that follows a single jump onto a window from outside it is
    // lost on the way to Qt.
    const QPoint device(static_cast<int>(at.x() * ratio), static_cast<int>(at.y() * ratio));
    input_.moveTo(device.x() - 3, device.y() - 3);
    pump(30ms);
    input_.moveTo(device.x(), device.y());
}

void ProgramUnderTest::click(unsigned button) {
    input_.click(button);
    lastPress_ = std::chrono::steady_clock::now();
}

void ProgramUnderTest::clickOn(const QWidget& target, unsigned button) {
    moveTo(target.mapToGlobal(target.rect().center()), target);
    click(button);
}

} // namespace tavrel::linuxqt::testing
