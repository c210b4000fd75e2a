// What the user sees right after start-up, and the windows' form data as built on the screen.
#include "sim_fixture.h"
#include "ui/forms.h"

#include <gtest/gtest.h>

using namespace tavrel;
using namespace tavrel::testing;

TEST(startUp, settingsHoldTheirStartValues) {
    SimSession s;
    EXPECT_EQ(s.listText("Combo3"), "Normal");
    EXPECT_EQ(s.caption("Text1"), "00");
    EXPECT_EQ(s.caption("Text2"), "1");
    EXPECT_EQ(s.caption("Text3"), "00");
    EXPECT_EQ(s.listText("Combo1"), "Left");
    EXPECT_EQ(s.listText("Combo2"), "Single click");
    EXPECT_EQ(s.listText("Combo4"), "Shutdown");
    EXPECT_EQ(s.screen("Option1").value(), 1);
    EXPECT_EQ(s.screen("Option2").value(), 0);
    EXPECT_EQ(s.caption("Text4"), "10");
    EXPECT_EQ(s.caption("Text5"), "100");
    EXPECT_EQ(s.caption("Text6"), "01");
    EXPECT_EQ(s.caption("Text7"), "00");
    EXPECT_EQ(s.screen("Check1").value(), 1);
    EXPECT_EQ(s.caption("cmdStart"), "Start");
    EXPECT_EQ(s.caption("cmdStartShtdwnTimer"), "Start");
}

TEST(startUp, mainWindowShowsCollapsedWithTheFocusInTheMinutesBox) {
    SimSession s;
    EXPECT_TRUE(s.mainWindow().visible());
    EXPECT_EQ(s.mainWindow().heightTwips(), ui::mainCollapsedHeight);
    EXPECT_EQ(s.mainWindow().widthTwips(), 5565 + 2 * 45);
    EXPECT_EQ(s.caption("Label3"), "more");
    EXPECT_EQ(s.focused(), "Text1");
    EXPECT_FALSE(s.visible("Label21")) << "the status line's caption \"00:00\" is never shown";
    EXPECT_EQ(s.caption("Label21"), "00:00");
    EXPECT_FALSE(s.screen("mnuPop").visible()) << "no menu bar";
}

TEST(startUp, indicatorIsLoadedHiddenAt20PixelsInTheCornerAndBothWindowsAreTopmost) {
    SimSession s;
    const auto& indicator = s.indicator();
    EXPECT_FALSE(indicator.visible());
    EXPECT_EQ(indicator.widthTwips(), 300);
    EXPECT_EQ(indicator.heightTwips(), 300);
    EXPECT_EQ(indicator.leftTwips(), 0);
    EXPECT_EQ(indicator.topTwips(), 0);
    const auto& calls = s.desktop().topMostCalls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].window, s.mainWindow().handle());
    EXPECT_EQ(calls[1].window, indicator.handle());
    for (const auto& call : calls) {
        EXPECT_EQ(call.insertAfter, toolkit::HWND_TOPMOST);
        EXPECT_EQ(call.flags, toolkit::SWP_NOSIZE | toolkit::SWP_NOMOVE);
        EXPECT_EQ(call.x + call.y + call.cx + call.cy, 0);
    }
}

TEST(startUp, idleProgramPollsF9TenTimesASecondAndClicksNothing) {
    SimSession s;
    s.runMs(10'000);
    EXPECT_EQ(s.desktop().keyQueries.size(), 100u);
    for (const auto& query : s.desktop().keyQueries) {
        EXPECT_EQ(query.virtualKey, toolkit::VK_F9);
    }
    EXPECT_TRUE(s.desktop().mouseEvents.empty());
    EXPECT_TRUE(s.desktop().shellCalls.empty());
}

TEST(indicator, framesAlternateEvery500msWhileHiddenAndStartOnFrameB) {
    SimSession s;
    const toolkit::Image* frameB = s.indicator().picture();
    ASSERT_NE(frameB, nullptr);
    s.runMs(500);
    const toolkit::Image* frameA = s.indicator().picture();
    EXPECT_NE(frameA, frameB);
    EXPECT_EQ(frameA->width, 20);
    EXPECT_EQ(frameA->height, 20);
    s.runMs(500);
    EXPECT_EQ(s.indicator().picture(), frameB);
    s.runMs(500);
    EXPECT_EQ(s.indicator().picture(), frameA);
}

TEST(indicator, runsStartOnWhicheverFrameTheAnimationReachedAndNeverMove) {
    SimSession s;
    s.click("cmdStart"); // within the first 500 ms: frame B first
    EXPECT_TRUE(s.indicator().visible());
    const toolkit::Image* first = s.indicator().picture();
    s.runMs(700);
    s.restoreMain();
    s.click("cmdStart");
    EXPECT_FALSE(s.indicator().visible());
    s.click("cmdStart");
    EXPECT_NE(s.indicator().picture(), first) << "the animation is not reset by a new run";
    EXPECT_EQ(s.indicator().leftTwips(), 0);
    EXPECT_EQ(s.indicator().widthTwips(), 300);
}
