// The presets, the interval formula and the number boxes' validation, as the user works them.
#include "click/interval.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tavrel;
using namespace tavrel::testing;

TEST(presets, eachPresetWritesItsTextsAndSetsTheRate) {
    struct Case {
        const char* preset;
        const char *m, *s, *t;
        long long firstClickMs;
    };
    const std::vector<Case> cases{
        {"Very Slow", "1", "00", "00", 60'000}, {"Slow", "00", "10", "00", 10'000},
        {"Normal", "00", "1", "00", 1'000},     {"Fast", "00", "00", "5", 500},
        {"Very Fast", "00", "00", "1", 100},
    };
    for (const Case& c : cases) {
        SimSession s;
        s.pick("Combo3", c.preset);
        EXPECT_EQ(s.caption("Text1"), c.m) << c.preset;
        EXPECT_EQ(s.caption("Text2"), c.s) << c.preset;
        EXPECT_EQ(s.caption("Text3"), c.t) << c.preset;
        s.click("cmdStart");
        s.run(toolkit::milliseconds(3 * c.firstClickMs));
        const auto presses = leftPresses(s);
        ASSERT_EQ(presses.size(), 3u) << c.preset;
        EXPECT_EQ(presses[0], c.firstClickMs) << c.preset;
        EXPECT_EQ(presses[1] - presses[0], c.firstClickMs) << c.preset;
    }
}

TEST(presets, listDoesNotFollowTypedValuesAndRepickingWritesAgain) {
    SimSession s;
    s.pick("Combo3", "Slow");
    s.paste("Text1", "7");
    EXPECT_EQ(s.listText("Combo3"), "Slow");
    s.pick("Combo3", "Fast");
    s.pick("Combo3", "Slow");
    EXPECT_EQ(s.caption("Text1"), "00");
    EXPECT_EQ(s.caption("Text2"), "10");
    EXPECT_EQ(s.caption("Text3"), "00");
}

TEST(intervalFormula, tableOfBoxes) {
    struct Case {
        const char *m, *s, *t;
        std::optional<std::int32_t> ticks;
    };
    const std::vector<Case> cases{
        {"0", "0", "0.5", 0},
        {"0", "0", "1.5", 2},
        {"0", "0", "2.5", 2},
        {"54", "36", "7", 32767},
        {"54", "36", "7.5", 32768},
        {"60", "0", "0", 36000},
        {"0", "90", "0", 900},
        {"0", "0", "-1", -1},
        {"0.5", "0", "0", 300},
        {"1e300", "0", "0", std::nullopt},
        {"1e308", "0", "0", std::nullopt} /* overflows the double */,
        {"3579140", "0", "0", std::nullopt} /* beyond 32 bits */,
        {"abc", "0", "0", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(click::intervalTicksFrom(c.m, c.s, c.t), c.ticks) << c.m << " " << c.s << " " << c.t;
    }
}

namespace {

// Sets the interval boxes, starts a run and reports the left presses in the first `forMs`.
std::vector<long long> runWithInterval(SimSession& s, const char* m, const char* sec, const char* t,
                                       long long forMs) {
    s.paste("Text1", m);
    s.paste("Text2", sec);
    s.paste("Text3", t);
    const long long start = s.nowMs();
    s.click("cmdStart");
    s.runMs(forMs);
    auto presses = leftPresses(s);
    for (auto& p : presses) {
        p -= start;
    }
    return presses;
}

} // namespace

TEST(intervalThroughTheWindow, fractionsRoundHalfToEven) {
    SimSession s;
    EXPECT_EQ(runWithInterval(s, "0", "0", "2.5", 700), (std::vector<long long>{200, 400, 600}));
}

TEST(intervalThroughTheWindow, zeroOrNegativeNeverClicks) {
    for (const char* tenths : {"0", "0.5", "-1", "-32768"}) {
        SimSession s;
        EXPECT_TRUE(runWithInterval(s, "0", "0", tenths, 60'000).empty()) << tenths;
        EXPECT_EQ(s.caption("cmdStart"), "Stop") << "the run goes on until stopped";
    }
}

TEST(intervalThroughTheWindow, sixtyMinutesIsMetExactly) {
    SimSession s;
    const auto presses = runWithInterval(s, "60", "0", "0", 2 * 3'600'000 + 50);
    EXPECT_EQ(presses, (std::vector<long long>{3'600'000, 7'200'000}));
}

TEST(intervalThroughTheWindow, anIntervalThatCannotBeFormedNeverClicksFasterThanAsked) {
    SimSession s;
    // An earlier run at one click a second...
    s.click("cmdStart");
    s.runMs(1'500);
    s.restoreMain();
    s.click("cmdStart");
    ASSERT_EQ(leftPresses(s).size(), 1u);
    // ...then an interval beyond any range: the new run does not click at all.
    EXPECT_EQ(runWithInterval(s, "1e300", "0", "0", 60'000).size(), 1u);
}

TEST(validation, nonNumericTextKeepsTheFocusAndTheTextAsTyped) {
    const std::vector<std::string> refused{"abc", "", " ", "1,5", "0x10", "nan", "1e309", "12abc"};
    for (const char* box : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7"}) {
        for (const auto& text : refused) {
            SimSession s;
            s.paste(box, text);
            ASSERT_EQ(s.focused(), box);
            s.tab();
            EXPECT_EQ(s.focused(), box) << box << " \"" << text << "\"";
            s.click("cmdStartShtdwnTimer");
            EXPECT_EQ(s.caption("cmdStartShtdwnTimer"), "Start") << "a refused focus change clicks nothing";
            EXPECT_EQ(s.caption(box), text) << "the text stays as typed";
        }
    }
}

TEST(validation, numericTextLetsTheFocusGo) {
    for (const std::string text : {"-3", "2.5", "+3", "1e3", " 7 ", "-0"}) {
        SimSession s;
        s.paste("Text2", text);
        s.tab();
        EXPECT_EQ(s.focused(), "Text3") << text;
    }
}

TEST(validation, tabOrderRunsThroughEveryFocusableControlWithBothStartButtonsLast) {
    SimSession s;
    std::vector<std::string> order{s.focused()};
    for (int i = 0; i < 16; ++i) {
        s.tab();
        order.push_back(s.focused());
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"Text1", "Text2", "Text3", "Combo3", "Combo1", "Combo2", "Option1",
                                        "Option2", "Text4", "Text5", "Check1", "Combo4", "Text7", "Text6",
                                        "cmdStartShtdwnTimer", "cmdStart", "Text1"}));
}

TEST(limitBoxes, everyChangeOfText4OrText5SelectsStopAfter) {
    for (const char* box : {"Text4", "Text5"}) {
        SimSession s;
        s.backspace(box, 1);
        EXPECT_EQ(s.screen("Option2").value(), 1) << box;
        EXPECT_EQ(s.screen("Option1").value(), 0) << box;
        s.click("Option1");
        s.backspace(box, 1);
        EXPECT_EQ(s.screen("Option2").value(), 1) << "each deleted character selects it again";
    }
}
