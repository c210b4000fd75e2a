// Tavrel on its Qt windows, in this process, driven with real X input (XTest) while the toolkit's forms
// are read back: the focus, the texts, the heights and the run state as the program holds them.
#include "platform/linux/qt/appearance.h"
#include "tests/linux/on_display.h"
#include "tests/linux/program_fixture.h"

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
#include <string>
#include <vector>

namespace tavrel::linuxqt::testing {
namespace {

using namespace std::chrono_literals;
using namespace tavrel::toolkit;

// The fixture has already started the program, so this checks the first state only. The focus is
// asked of the toolkit at once but waited for in Qt, because the window system hands over the
// keyboard in its own time.
TEST_F(ProgramOnX, startUp_collapsedWithFocusInText1) {
    EXPECT_EQ(focused(), "Text1");
    EXPECT_TRUE(waitUntil([&] { return qtFocusIn("Text1"); }));
    // 2835 - 375 - 45 leaves 2415, the height that "less" returns to further down; at 15 twips a
    // pixel that is 161 pixels.
    EXPECT_EQ(mainWidget().height(), pixels(2835 - 375 - 45));
    EXPECT_EQ(mainWidget().width(), pixels(5565));
    EXPECT_EQ(mainWidget().windowTitle(), "Tavrel");
    EXPECT_EQ(static_cast<QLabel&>(widget("Label3")).text(), "more");
    EXPECT_EQ(static_cast<QComboBox&>(widget("Combo3")).currentText(), "Normal");
    EXPECT_EQ(static_cast<QLineEdit&>(widget("Text2")).text(), "1");
    EXPECT_FALSE(program().frmWorking().visible());
}

TEST_F(ProgramOnX, fonts_tahomaWhereTheMachineHasIt) {
    // Skipped only when both the Wine file and the installed family are missing. A file that is
    // there but that Qt did not pick up fails the test instead.
    if (!std::filesystem::exists("/usr/share/wine/fonts/tahoma.ttf") && !QFontDatabase::hasFamily("Tahoma")) {
        GTEST_SKIP() << "Tahoma is not on this machine; the close sans-serif stands in";
    }
    // QFontInfo tells which font Qt really matched, while the widget's font() gives back the
    // family that was asked for, even when another stands in. The sizes below are the requested
    // ones.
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
    // A second click on the same spot within the double-click time is a double click, one Click only.
    pump(std::chrono::milliseconds(QApplication::doubleClickInterval() + 100));
    clickOn("Label3");
    ASSERT_TRUE(waitUntil([&] { return mainWidget().height() == pixels(2415); }));
    EXPECT_EQ(static_cast<QLabel&>(widget("Label3")).text(), "more");
}

TEST_F(ProgramOnX, countdownStart_showsStatusAndStopHidesIt) {
    clickOn("Label3");
    ASSERT_TRUE(waitUntil([&] { return mainWidget().height() == pixels(7035); }));
    auto& status = static_cast<QLabel&>(widget("Label21"));
    // Hidden before the click, so the wait below proves that the click brought it up.
    EXPECT_FALSE(status.isVisible());

    clickOn("cmdStartShtdwnTimer");
    ASSERT_TRUE(waitUntil([&] { return status.isVisible(); }));
    EXPECT_EQ(status.text(), "The computer will shutdown after 1 hour(s) and 00 minute(s)");
    EXPECT_EQ(static_cast<QAbstractButton&>(widget("cmdStartShtdwnTimer")).text(), "Stop");
    EXPECT_FALSE(widget("Text6").isEnabled());

    // The same button ends the countdown; the box it had locked must open again.
    clickOn("cmdStartShtdwnTimer");
    ASSERT_TRUE(waitUntil([&] { return !status.isVisible(); }));
    EXPECT_TRUE(widget("Text6").isEnabled());
}

TEST_F(ProgramOnX, pickWithMouse_veryFastFillsTheBoxes) {
    auto& combo = static_cast<QComboBox&>(widget("Combo3"));
    clickOn(combo);
    ASSERT_TRUE(waitUntil([&] { return combo.view()->isVisible(); })) << "the list did not open";
    // Qt calls the view visible as soon as it is shown, which may be before the X server has
    // mapped the popup.
    pump(150ms);
    QAbstractItemView& list = *combo.view();
    // visualRect answers in the viewport's coordinates, so the viewport must map the point, not
    // the view. Row 4 is the fifth entry.
    const QRect item = list.visualRect(list.model()->index(4, 0));
    const QPoint centre = list.viewport()->mapToGlobal(item.center());
    input().moveTo(centre.x(), centre.y());
    input().click();
    ASSERT_TRUE(waitUntil([&] { return main().control<TextBox>("Text3").Text() == "1"; }));
    EXPECT_EQ(combo.currentText(), "Very Fast");
    EXPECT_EQ(static_cast<QLineEdit&>(widget("Text2")).text(), "00");
    EXPECT_EQ(focused(), "Combo3");
}

TEST_F(ProgramOnX, tab_followsTheTabIndicesAndComesBack) {
    // The focus starts in Text1, so 16 Tabs visit 15 other controls and the last one wraps round.
    // The window stays collapsed throughout.
    const std::vector<std::string> expected{
        "Text2",    "Text3", "Combo3", "Combo1", "Combo2", "Option1", "Option2",
        "Text4",    "Text5", "Check1", "Combo4", "Text7",  "Text6",   "cmdStartShtdwnTimer",
        "cmdStart", "Text1"};
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string before = focused();
        input().tap("Tab");
        // Toolkit and Qt must agree before the next Tab. A timeout is not checked here: a stuck
        // focus records the same name again and shows in the comparison of the whole order.
        waitUntil([&] { return focused() != before && qtFocusIn(focused()); }, 2s);
        seen.push_back(focused());
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(ProgramOnX, invalidTextThenTab_focusStays_andF9StillRuns) {
    // Keys go to whichever widget has the keyboard, so typing waits for Qt's focus. Ctrl+A then
    // makes "abc" replace the old text.
    ASSERT_TRUE(waitUntil([&] { return qtFocusIn("Text1"); }));
    input().control("a");
    input().type("abc");
    ASSERT_TRUE(waitUntil([&] { return main().control<TextBox>("Text1").Text() == "abc"; }));
    input().tap("Tab");
    // The focus is expected not to move, so there is no change to wait for; the fixed pause gives
    // a wrong move time to happen.
    pump(300ms);
    EXPECT_EQ(focused(), "Text1");
    EXPECT_TRUE(qtFocusIn("Text1"));

    // Disabling the box the user types in moves Qt's focus away; that must not run its Validate.
    ASSERT_TRUE(tapF9Until(true));
    EXPECT_TRUE(program().frmWorking().visible());
    // The window system confirms the minimise a moment later; a state change it sent before may pass first.
    EXPECT_TRUE(waitUntil([&] { return main().windowState() == WindowState::Minimized; }));
    pump(400ms);
    EXPECT_TRUE(running());

    ASSERT_TRUE(tapF9Until(false));
    // The window must be active again before Qt's focus in the box can be judged.
    ASSERT_TRUE(waitUntil([&] { return mainWidget().isActiveWindow(); }));
    EXPECT_TRUE(waitUntil([&] { return qtFocusIn("Text1"); })) << "the focus did not come back to the box";
    // The invalid text survives the run unchanged.
    EXPECT_EQ(main().control<TextBox>("Text1").Text(), "abc");
}

TEST_F(ProgramOnX, indicator_twentyPixelsAtTheCornerWhileRunning) {
    ASSERT_TRUE(tapF9Until(true));
    // The reference is kept across the stop: the indicator is hidden then, not destroyed, and the
    // last wait still reads it.
    QWidget& indicator = indicatorWidget();
    ASSERT_TRUE(waitUntil([&] { return indicator.isVisible(); }));
    EXPECT_EQ(indicator.size(), QSize(20, 20));
    EXPECT_EQ(indicator.pos(), QPoint(0, 0));
    EXPECT_TRUE(indicator.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_TRUE(tapF9Until(false));
    EXPECT_TRUE(waitUntil([&] { return !indicator.isVisible(); }));
}

} // namespace
} // namespace tavrel::linuxqt::testing
