#pragma once
// A test of the whole program on its Qt windows (program_under_test.h), with the steps the tests share:
// the focus, the texts and the run state as the toolkit's forms hold them, and clicks, typing and F9
// taps that repeat until the program shows their effect.
#include "tests/linux/program_under_test.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace tavrel::linuxqt::testing {

class ProgramOnX : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { under_.reset(); }

    // The programs the desktop starts; a test that wants stand-ins overrides this.
    virtual SystemPrograms programs() const { return missingPrograms(); }

    XInput& input() { return under_->input(); }
    toolkit::Application& app() const { return under_->app(); }
    app::Program& program() const { return under_->program(); }
    toolkit::Form& main() const { return under_->main(); }
    QWidget& mainWidget() const { return under_->mainWidget(); }
    QWidget& indicatorWidget() const { return under_->indicatorWidget(); }
    QWidget& widget(std::string_view name) const { return under_->widget(name); }
    QLineEdit& edit(std::string_view name) const { return static_cast<QLineEdit&>(widget(name)); }
    std::string textOf(std::string_view name) const;
    std::string focused() const;
    bool qtFocusIn(std::string_view name) const;
    bool running() const;

    void clickOn(QWidget& target) { under_->clickOn(target); }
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
    void advanceClock(toolkit::Duration by) { under_->platform().movableClock().advance(by); }

private:
    std::unique_ptr<ProgramUnderTest> under_;
};

} // namespace tavrel::linuxqt::testing
