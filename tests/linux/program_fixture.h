#pragma once
// The whole program on its Qt windows in this process, driven with real X input (XTest, xdotool) while
// the toolkit's forms are read back: the focus, the texts, the heights and the run state as the program
// holds them. The countdown's programs are never the system's: a test names stand-ins or missing paths.
#include "app/program.h"
#include "platform/linux/qt/form_window.h"
#include "platform/linux/qt/qt_platform.h"
#include "tests/linux/x_input.h"
#include "toolkit/application.h"
#include "toolkit/clock.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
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

class ProgramOnX : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The programs the desktop starts; a test that wants stand-ins overrides this.
    virtual SystemPrograms programs() const { return missingPrograms(); }

    toolkit::Form& main() const { return program_->frmMain(); }
    QWidget& mainWidget() const;
    QWidget& widget(std::string_view name) const;
    QLineEdit& edit(std::string_view name) const { return static_cast<QLineEdit&>(widget(name)); }
    std::string textOf(std::string_view name) const;
    std::string focused() const;
    bool qtFocusIn(std::string_view name) const;
    bool running() const;

    void clickOn(QWidget& target);
    void clickOn(std::string_view name) { clickOn(widget(name)); }
    // "more": the whole window, with the controls below the cut.
    bool expand();
    // Clicks into the control until the toolkit and Qt agree that it has the focus.
    bool focusOn(std::string_view name);
    // Selects the whole text of the focused box and types the new one over it.
    bool typeOver(std::string_view box, const std::string& text);
    // F9 tapped for less than a poll period until the run is in the wanted state: a tap that falls
    // between two polls is not seen, and no tap is seen twice.
    bool tapF9Until(bool wantRunning);
    // The toolkit's time jumps forward; the timers that fall due run as soon as the loop turns.
    void advanceClock(toolkit::Duration by) { platform_->movableClock().advance(by); }

    std::unique_ptr<XInput> input_;
    std::chrono::steady_clock::time_point lastClick_{};
    std::unique_ptr<PlatformOnMovableClock> platform_;
    std::unique_ptr<toolkit::Application> app_;
    std::unique_ptr<app::Program> program_;
};

} // namespace tavrel::linuxqt::testing
