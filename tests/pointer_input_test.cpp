// The pointer's raw events as every realisation reports them, and what the toolkit makes of them: what a
// native control may still see, where the focus goes, a label's Click and the wheel. The table of user
// scenarios plays whole clicks; these are the cases a whole click cannot show.
#include "sim_fixture.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace tavrel;
using namespace tavrel::testing;
using toolkit::MouseButton;
using toolkit::wheelDeltaPerNotch;

namespace {

toolkit::Control& control(SimSession& s, std::string_view name) {
    return s.screen(name).control();
}

toolkit::PointerInput& pointer(SimSession& s) {
    return control(s, "Text1").form().pointer();
}

struct PressCase {
    const char* name;
    const char* control;
    MouseButton button;
    bool secondOfDouble;
    bool reachesControl; // the native control may have the press too
    const char* focusAfter;
};

class Press : public ::testing::TestWithParam<PressCase> {};

TEST_P(Press, reachesTheControlAndMovesTheFocusAsTheRulesSay) {
    const PressCase& c = GetParam();
    SimSession s;
    s.click("Label3"); // expanded: every control on screen
    EXPECT_EQ(pointer(s).press(&control(s, c.control), c.button, c.secondOfDouble), c.reachesControl);
    EXPECT_EQ(s.focused(), c.focusAfter);
}

INSTANTIATE_TEST_SUITE_P(
    PointerInput, Press,
    ::testing::Values(PressCase{"leftOnABox", "Text2", MouseButton::Left, false, true, "Text2"},
                      PressCase{"rightOnABox", "Text2", MouseButton::Right, false, true, "Text2"},
                      PressCase{"middleOnABox", "Text2", MouseButton::Middle, false, true, "Text2"},
                      PressCase{"leftOnAList", "Combo3", MouseButton::Left, false, true, "Combo3"},
                      PressCase{"rightOnAList", "Combo3", MouseButton::Right, false, false, "Text1"},
                      PressCase{"leftOnAButton", "cmdStart", MouseButton::Left, false, true, "cmdStart"},
                      PressCase{"secondOfDoubleOnAButton", "cmdStart", MouseButton::Left, true, true,
                                "cmdStart"},
                      PressCase{"middleOnAButton", "cmdStart", MouseButton::Middle, false, false, "Text1"},
                      PressCase{"rightOnACheckBox", "Check1", MouseButton::Right, false, false, "Text1"},
                      PressCase{"leftOnALabel", "Label3", MouseButton::Left, false, false, "Text1"},
                      PressCase{"leftOnAFrame", "Frame4", MouseButton::Left, false, true, "Text1"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PointerInput, pressRefusedByTheBoxsValidate_neverReachesTheControl) {
    SimSession s;
    s.paste("Text1", "abc");
    EXPECT_FALSE(pointer(s).press(&control(s, "Combo3"), MouseButton::Left));
    EXPECT_FALSE(pointer(s).press(&control(s, "cmdStart"), MouseButton::Left));
    EXPECT_EQ(s.focused(), "Text1");
    EXPECT_EQ(s.caption("cmdStart"), "Start");
}

TEST(PointerInput, pressOnADisabledControl_isUsedUp) {
    SimSession s;
    s.click("cmdStart"); // a run: the settings are locked
    s.restoreMain();
    EXPECT_FALSE(pointer(s).press(&control(s, "Text2"), MouseButton::Left));
    EXPECT_EQ(s.focused(), "cmdStart");
}

TEST(PointerInput, release_isUsedUpWhenItsPressWas) {
    SimSession s;
    EXPECT_FALSE(pointer(s).press(&control(s, "cmdStart"), MouseButton::Middle));
    EXPECT_TRUE(pointer(s).press(&control(s, "Text2"), MouseButton::Left));
    EXPECT_FALSE(pointer(s).release(&control(s, "Text2"), MouseButton::Middle));
    EXPECT_TRUE(pointer(s).release(&control(s, "Text2"), MouseButton::Left));
    // a release with no press of its own (the press went to another program) reaches the control
    EXPECT_TRUE(pointer(s).release(&control(s, "Text2"), MouseButton::Right));
}

TEST(PointerInput, labelClick_needsTheReleaseOverTheSameLabel) {
    SimSession s;
    pointer(s).press(&control(s, "Label3"), MouseButton::Left);
    pointer(s).release(&control(s, "Label2"), MouseButton::Left);
    pointer(s).press(&control(s, "Label3"), MouseButton::Left);
    pointer(s).release(nullptr, MouseButton::Left);
    EXPECT_EQ(s.caption("Label3"), "more");
    pointer(s).press(&control(s, "Label3"), MouseButton::Left);
    pointer(s).release(&control(s, "Label3"), MouseButton::Left);
    EXPECT_EQ(s.caption("Label3"), "less");
}

TEST(PointerInput, labelClick_notByTheRightButtonNorAfterAnotherPress) {
    SimSession s;
    pointer(s).press(&control(s, "Label3"), MouseButton::Right);
    pointer(s).release(&control(s, "Label3"), MouseButton::Right);
    pointer(s).press(&control(s, "Label3"), MouseButton::Left);
    pointer(s).press(&control(s, "Text2"), MouseButton::Right);
    pointer(s).release(&control(s, "Label3"), MouseButton::Left);
    EXPECT_EQ(s.caption("Label3"), "more");
}

TEST(PointerInput, wheel_partialTurnsAddUpToANotch) {
    SimSession s;
    s.focus("Combo3");
    pointer(s).wheel(&control(s, "Combo3"), -wheelDeltaPerNotch / 2);
    EXPECT_EQ(s.listText("Combo3"), "Normal");
    pointer(s).wheel(&control(s, "Combo3"), -wheelDeltaPerNotch / 2);
    EXPECT_EQ(s.listText("Combo3"), "Fast");
    // a turn back starts afresh: half a notch up after a half down is no notch
    pointer(s).wheel(&control(s, "Combo3"), -wheelDeltaPerNotch / 2);
    pointer(s).wheel(&control(s, "Combo3"), wheelDeltaPerNotch / 2);
    EXPECT_EQ(s.listText("Combo3"), "Fast");
    pointer(s).wheel(&control(s, "Combo3"), 3 * wheelDeltaPerNotch);
    EXPECT_EQ(s.listText("Combo3"), "Very Slow"); // stays at the top end
}

TEST(PointerInput, wheel_overAnotherControlLeavesTheFocusedListAlone) {
    SimSession s;
    s.focus("Combo3");
    pointer(s).wheel(&control(s, "Text1"), -wheelDeltaPerNotch);
    pointer(s).wheel(nullptr, -wheelDeltaPerNotch);
    EXPECT_EQ(s.listText("Combo3"), "Normal");
    EXPECT_EQ(s.focused(), "Combo3");
}

} // namespace
