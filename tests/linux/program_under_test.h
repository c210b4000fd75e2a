#pragma once
// The whole program on its Qt windows in this process, on a clock a test can move forward, as every Linux
// test that works its windows with real X input has it: started until its main window holds the
// keyboard focus, clicked as a person clicks, and ended so that the next one starts clean. The
// countdown's programs are never the system's: a test names stand-ins or missing paths.
#include "app/program.h"
#include "platform/linux/qt/form_window.h"
#include "platform/linux/qt/qt_platform.h"
#include "tests/linux/x_input.h"
#include "tests/linux/x_window_manager.h"
#include "toolkit/application.h"
#include "toolkit/clock.h"

#include <QPoint>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace tavrel::linuxqt::testing {

// The monotonic clock, which a test can move forward: the countdown's minutes pass in an instant, and
// every timer sees the same jump (a jump over several periods delivers each timer once).
class MovableClock : public toolkit::Clock {
public:
    toolkit::Instant now() const override {
        return std::chrono::duration_cast<toolkit::Instant>(std::chrono::steady_clock::now() - start_) +
               offset_;
    }
    void advance(toolkit::Duration by) { offset_ += by; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    toolkit::Duration offset_{};
};

// The Linux platform on that clock.
class PlatformOnMovableClock : public QtPlatform {
public:
    PlatformOnMovableClock(_XDisplay& display, SystemPrograms programs)
        : QtPlatform(display, std::move(programs)) {}
    const toolkit::Clock& clock() const override { return clock_; }
    MovableClock& movableClock() { return clock_; }

private:
    MovableClock clock_;
};

// Programs that do not exist: nothing real is ever started.
SystemPrograms missingPrograms();

class ProgramUnderTest {
public:
    // Desktop services in place of X11's, made before the program starts (they may build on X11's).
    using DesktopFactory = std::function<std::unique_ptr<toolkit::Desktop>(PlatformOnMovableClock&)>;

    // Starts the program on the test display, which must be there.
    explicit ProgramUnderTest(SystemPrograms programs, const DesktopFactory& desktop = {});
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    // Whether the main window took the keyboard focus after the start.
    bool started() const { return started_; }

    XInput& input() { return input_; }
    PlatformOnMovableClock& platform() const { return *platform_; }
    toolkit::Application& app() const { return *app_; }
    app::Program& program() const { return *program_; }
    toolkit::Form& main() const { return program_->frmMain(); }
    FormWidget& mainWidget() const;
    FormWidget& indicatorWidget() const;
    QWidget& widget(std::string_view control) const;

    // Moves the pointer to a point (Qt's global coordinates) on the widget's window, once the X server
    // has that window at the size Qt gave it: a click right after "more", "less" or a restore must land
    // on the window the X server has.
    void moveTo(QPoint at, const QWidget& on);
    // Presses and releases the button (1 left, 2 middle, 3 right) where the pointer is.
    void click(unsigned button = 1);
    // A click of the button in the middle of the widget.
    void clickOn(const QWidget& target, unsigned button = 1);

private:
    XInput input_;
    XWindowManager windowManager_;
    std::unique_ptr<PlatformOnMovableClock> platform_;
    std::unique_ptr<toolkit::Application> app_;
    std::unique_ptr<app::Program> program_;
    bool started_ = false;
    std::chrono::steady_clock::time_point lastPress_{};
};

} // namespace tavrel::linuxqt::testing
