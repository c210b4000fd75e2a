// The main window's own behaviour: "more"/"less", the home-page link, and closing.
#include "app/home_page.h"
#include "sim_fixture.h"
#include "ui/forms.h"

#include <gtest/gtest.h>

using namespace tavrel;
using namespace tavrel::testing;

TEST(moreLess, theLinkAlternatesHeightAndCaptionAndNothingElse) {
    SimSession s;
    const int width = s.mainWindow().widthTwips();
    const int left = s.mainWindow().leftTwips();
    for (int i = 0; i < 4; ++i) {
        s.click("Label3");
        const bool expanded = i % 2 == 0;
        EXPECT_EQ(s.mainWindow().heightTwips(), expanded ? ui::mainExpandedHeight : ui::mainCollapsedHeight);
        EXPECT_EQ(s.caption("Label3"), expanded ? "less" : "more");
        EXPECT_EQ(s.mainWindow().widthTwips(), width);
        EXPECT_EQ(s.mainWindow().leftTwips(), left);
    }
}

TEST(moreLess, labelsWithoutHandlersDoNothing) {
    SimSession s;
    s.click("Label6");
    s.click("Label17");
    EXPECT_EQ(s.mainWindow().heightTwips(), ui::mainCollapsedHeight);
    EXPECT_TRUE(s.desktop().urlOpens.empty());
}

TEST(homePage, minimisesAndOpensTheAddressWithoutDisturbingARunOrACountdown) {
    SimSession s;
    s.click("cmdStartShtdwnTimer");
    s.click("Label25");
    EXPECT_TRUE(minimised(s));
    ASSERT_EQ(s.desktop().urlOpens.size(), 1u);
    const auto& open = s.desktop().urlOpens[0];
    EXPECT_EQ(open.operation, "open");
    EXPECT_EQ(open.file, app::homePageAddress);
    EXPECT_EQ(open.showCommand, toolkit::SW_SHOWNORMAL);
    EXPECT_EQ(open.owner, 0u);
    EXPECT_EQ(s.caption("cmdStartShtdwnTimer"), "Stop");
}

TEST(closing, duringARunHidesTheIndicatorAndNoClickFollows) {
    SimSession s;
    s.pick("Combo3", "Very Fast");
    s.click("cmdStart");
    s.runMs(1'000);
    const auto clicksBefore = s.desktop().mouseEvents.size();
    s.closeMain();
    EXPECT_TRUE(s.ended());
    EXPECT_FALSE(s.indicator().visible());
    EXPECT_EQ(s.caption("cmdStart"), "Stop") << "the stop steps do not run";
    s.runMs(60'000);
    EXPECT_EQ(s.desktop().mouseEvents.size(), clicksBefore);
    EXPECT_EQ(s.desktop().mouseEvents.size() % 2, 0u) << "never between a press and its release";
}

TEST(closing, withACountdownArmedNoCommandRuns) {
    SimSession s;
    s.paste("Text6", "0");
    s.paste("Text7", "1");
    s.click("cmdStartShtdwnTimer");
    s.runMs(30'000);
    s.closeMain();
    s.runMs(10 * 60'000LL);
    EXPECT_TRUE(s.ended());
    EXPECT_TRUE(s.desktop().shellCalls.empty());
}

TEST(closing, nothingRunsAfterTheEndNotEvenTheUsersActions) {
    SimSession s;
    s.closeMain();
    const auto queries = s.desktop().keyQueries.size();
    s.click("Label3");
    s.runMs(5'000);
    EXPECT_EQ(s.mainWindow().heightTwips(), ui::mainCollapsedHeight);
    EXPECT_EQ(s.desktop().keyQueries.size(), queries);
}

TEST(disabledControls, blockTheUserButNotCode) {
    SimSession s;
    s.click("cmdStart");
    s.restoreMain();
    s.pick("Combo1", "Right");
    s.paste("Text4", "5");
    EXPECT_EQ(s.listText("Combo1"), "Left");
    EXPECT_EQ(s.caption("Text4"), "10");
    EXPECT_EQ(s.screen("Option2").value(), 0);
    s.click("cmdStart"); // the button is never locked
    EXPECT_EQ(s.caption("cmdStart"), "Start");
}
