// Tavrel on its Qt windows, in this process, driven with real X input (XTest) while the toolkit's forms
// are read back: the focus, the texts, the heights and the run state as the program holds them.
#include "app/program.h"
#include "app/toolkit/application.h"
#include "platform/linux/appearance.h"
#include "platform/linux/form_window.h"
#include "platform/linux/qt_platform.h"
#include "tests/linux/on_display.h"
#include "tests/linux/x_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tavrel::linuxqt::testing {
namespace {

using namespace std::chrono_literals;
using namespace tavrel::toolkit;

class ProgramOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (testDisplay() == nullptr) {
            GTEST_SKIP() << noDisplayMessage;
        }
        input_ = std::make_unique<XInput>(*testDisplay());
        // Nothing real is ever started: the countdown's programs do not exist.
        platform_ = std::make_unique<QtPlatform>(*testDisplay(),
                                                 SystemPrograms{.systemctl = "/nonexistent/systemctl",
                                                                .loginctl = "/nonexistent/loginctl",
                                                                .urlOpener = "/nonexistent/xdg-open"});
        app_ = std::make_unique<Application>(*platform_);
        platform_->attach(*app_);
        program_ = std::make_unique<app::Program>(*app_);
        platform_->start([this] { program_->start(); });
        ASSERT_TRUE(waitUntil([this] { return mainWidget().isActiveWindow(); }))
            << "the main window never got the focus";
    }

    void TearDown() override {
        if (testDisplay() == nullptr) {
            return;
        }
        program_.reset();
        app_.reset();
        platform_.reset();
        pump(50ms);
    }

    Form& main() const { return program_->frmMain(); }
    QWidget& mainWidget() const { return dynamic_cast<FormWindowPeer&>(*main().peer()).widget(); }
    QWidget& widget(std::string_view name) const {
        return *dynamic_cast<WidgetPeer&>(*main().control<Control>(name).peer()).widget();
    }
    std::string focused() const {
        return main().focused() != nullptr ? std::string(main().focused()->name()) : "";
    }
    bool qtFocusIn(std::string_view name) const { return QApplication::focusWidget() == &widget(name); }
    bool running() const { return main().control<CommandButton>("cmdStart").Caption() == "Stop"; }

    void clickOn(QWidget& target) {
        const QPoint centre = target.mapToGlobal(target.rect().center());
        input_->moveTo(centre.x(), centre.y());
        input_->click();
    }
    void clickOn(std::string_view name) { clickOn(widget(name)); }

    // F9 tapped for less than a poll period until the run is in the wanted state: a tap that falls
    // between two polls is not seen, and no tap is seen twice.
    bool tapF9Until(bool wantRunning) {
        for (int attempt = 0; attempt < 10 && running() != wantRunning; ++attempt) {
            input_->down("F9");
            pump(60ms);
            input_->up("F9");
            waitUntil([&] { return running() == wantRunning; }, 250ms);
        }
        return running() == wantRunning;
    }

    std::unique_ptr<XInput> input_;
    std::unique_ptr<QtPlatform> platform_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<app::Program> program_;
};

TEST_F(ProgramOnX, startUp_collapsedWithFocusInText1) {
    EXPECT_EQ(focused(), "Text1");
    EXPECT_TRUE(waitUntil([&] { return qtFocusIn("Text1"); }));
    EXPECT_EQ(mainWidget().height(), pixels(2835 - 375 - 45));
    EXPECT_EQ(mainWidget().width(), pixels(5565));
    EXPECT_EQ(mainWidget().windowTitle(), "Tavrel");
    EXPECT_EQ(static_cast<QLabel&>(widget("Label3")).text(), "more");
    EXPECT_EQ(static_cast<QComboBox&>(widget("Combo3")).currentText(), "Normal");
    EXPECT_EQ(static_cast<QLineEdit&>(widget("Text2")).text(), "1");
    EXPECT_FALSE(program_->frmWorking().visible());
}

TEST_F(ProgramOnX, fonts_tahomaWhereTheMachineHasIt) {
    if (!std::filesystem::exists("/usr/share/wine/fonts/tahoma.ttf") && !QFontDatabase::hasFamily("Tahoma")) {
        GTEST_SKIP() << "Tahoma is not on this machine; the close sans-serif stands in";
    }
    const QFontInfo hotKey(widget("Label17").font());
    EXPECT_EQ(hotKey.family(), "Tahoma");
    EXPECT_TRUE(hotKey.bold());
    EXPECT_DOUBLE_EQ(widget("Label17").font().pointSizeF(), 8.25);
    EXPECT_EQ(QFontInfo(widget("Frame2").font()).family(), "Tahoma");
    EXPECT_DOUBLE_EQ(widget("Frame2").font().pointSizeF(), 9.0);
}

TEST_F(ProgramOnX, moreAndLess_switchTheHeight) {
    clickOn("Label3");
    ASSERT_TRUE(waitUntil([&] { return mainWidget().height() == pixels(7035); }));
    EXPECT_EQ(static_cast<QLabel&>(widget("Label3")).text(), "less");
    clickOn("Label3");
    ASSERT_TRUE(waitUntil([&] { return mainWidget().height() == pixels(2415); }));
    EXPECT_EQ(static_cast<QLabel&>(widget("Label3")).text(), "more");
}

TEST_F(ProgramOnX, countdownStart_showsStatusAndStopHidesIt) {
    clickOn("Label3");
    ASSERT_TRUE(waitUntil([&] { return mainWidget().height() == pixels(7035); }));
    auto& status = static_cast<QLabel&>(widget("Label21"));
    EXPECT_FALSE(status.isVisible());

    clickOn("cmdStartShtdwnTimer");
    ASSERT_TRUE(waitUntil([&] { return status.isVisible(); }));
    EXPECT_EQ(status.text(), "The computer will shutdown after 1 hour(s) and 00 minute(s)");
    EXPECT_EQ(static_cast<QAbstractButton&>(widget("cmdStartShtdwnTimer")).text(), "Stop");
    EXPECT_FALSE(widget("Text6").isEnabled());

    clickOn("cmdStartShtdwnTimer");
    ASSERT_TRUE(waitUntil([&] { return !status.isVisible(); }));
    EXPECT_TRUE(widget("Text6").isEnabled());
}

TEST_F(ProgramOnX, pickWithMouse_veryFastFillsTheBoxes) {
    auto& combo = static_cast<QComboBox&>(widget("Combo3"));
    clickOn(combo);
    ASSERT_TRUE(waitUntil([&] { return combo.view()->isVisible(); })) << "the list did not open";
    pump(150ms);
    QAbstractItemView& list = *combo.view();
    const QRect item = list.visualRect(list.model()->index(4, 0));
    const QPoint centre = list.viewport()->mapToGlobal(item.center());
    input_->moveTo(centre.x(), centre.y());
    input_->click();
    ASSERT_TRUE(waitUntil([&] { return main().control<TextBox>("Text3").Text() == "1"; }));
    EXPECT_EQ(combo.currentText(), "Very Fast");
    EXPECT_EQ(static_cast<QLineEdit&>(widget("Text2")).text(), "00");
    EXPECT_EQ(focused(), "Combo3");
}

TEST_F(ProgramOnX, tab_followsTheTabIndicesAndComesBack) {
    const std::vector<std::string> expected{
        "Text2",    "Text3", "Combo3", "Combo1", "Combo2", "Option1", "Option2",
        "Text4",    "Text5", "Check1", "Combo4", "Text7",  "Text6",   "cmdStartShtdwnTimer",
        "cmdStart", "Text1"};
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string before = focused();
        input_->tap("Tab");
        waitUntil([&] { return focused() != before && qtFocusIn(focused()); }, 2s);
        seen.push_back(focused());
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(ProgramOnX, invalidTextThenTab_focusStays_andF9StillRuns) {
    ASSERT_TRUE(waitUntil([&] { return qtFocusIn("Text1"); }));
    input_->control("a");
    input_->type("abc");
    ASSERT_TRUE(waitUntil([&] { return main().control<TextBox>("Text1").Text() == "abc"; }));
    input_->tap("Tab");
    pump(300ms);
    EXPECT_EQ(focused(), "Text1");
    EXPECT_TRUE(qtFocusIn("Text1"));

    // Disabling the box the user types in moves Qt's focus away; that must not run its Validate.
    ASSERT_TRUE(tapF9Until(true));
    EXPECT_TRUE(program_->frmWorking().visible());
    EXPECT_EQ(main().windowState(), WindowState::Minimized);
    pump(400ms);
    EXPECT_TRUE(running());

    ASSERT_TRUE(tapF9Until(false));
    ASSERT_TRUE(waitUntil([&] { return mainWidget().isActiveWindow(); }));
    EXPECT_TRUE(waitUntil([&] { return qtFocusIn("Text1"); })) << "the focus did not come back to the box";
    EXPECT_EQ(main().control<TextBox>("Text1").Text(), "abc");
}

TEST_F(ProgramOnX, indicator_twentyPixelsAtTheCornerWhileRunning) {
    ASSERT_TRUE(tapF9Until(true));
    QWidget& indicator = dynamic_cast<FormWindowPeer&>(*program_->frmWorking().peer()).widget();
    ASSERT_TRUE(waitUntil([&] { return indicator.isVisible(); }));
    EXPECT_EQ(indicator.size(), QSize(20, 20));
    EXPECT_EQ(indicator.pos(), QPoint(0, 0));
    EXPECT_TRUE(indicator.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_TRUE(tapF9Until(false));
    EXPECT_TRUE(waitUntil([&] { return !indicator.isVisible(); }));
}

} // namespace
} // namespace tavrel::linuxqt::testing
