// The click run: start, ticks, clicks, limits and stop, as the user sees them.
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrel;
using namespace tavrel::testing;

namespace {

// Each button's press and release flags.
struct ButtonCase {
    const char* button;
    std::uint32_t down, up;
};
constexpr ButtonCase buttonCases[]{{"Left", 2, 4}, {"Right", 8, 16}, {"Middle", 32, 64}};

} // namespace

TEST(clickRun, startMinimisesShowsTheIndicatorAndLocksTheSettings) {
    SimSession s;
    s.click("cmdStart");
    EXPECT_EQ(s.caption("cmdStart"), "Stop");
    EXPECT_TRUE(minimised(s));
    EXPECT_TRUE(s.indicator().visible());
    for (const char* name : clickSettings()) {
        EXPECT_FALSE(s.enabled(name)) << name;
    }
    EXPECT_TRUE(s.enabled("cmdStart"));
    EXPECT_TRUE(s.enabled("Text6")) << "the countdown's settings are not the run's";
}

TEST(clickRun, firstClickComesOneIntervalAfterStartThenEveryInterval) {
    SimSession s;
    s.runMs(250);
    s.click("cmdStart");
    s.runMs(3'000);
    EXPECT_EQ(leftPresses(s), (std::vector<long long>{1'250, 2'250, 3'250}));
    const auto& events = s.desktop().mouseEvents;
    ASSERT_EQ(events.size(), 6u);
    for (std::size_t i = 0; i < events.size(); i += 2) {
        EXPECT_EQ(events[i].flags, toolkit::MOUSEEVENTF_LEFTDOWN);
        EXPECT_EQ(events[i + 1].flags, toolkit::MOUSEEVENTF_LEFTUP);
        EXPECT_EQ(events[i + 1].at, events[i].at) << "press and release with no pause";
        EXPECT_EQ(events[i].dx + events[i].dy + events[i].data + events[i].extraInfo, 0u);
    }
}

TEST(clickRun, stopUndoesTheStartAndNoClickFollows) {
    SimSession s;
    s.click("cmdStart");
    s.runMs(1'500);
    s.restoreMain();
    s.click("cmdStart");
    EXPECT_EQ(s.caption("cmdStart"), "Start");
    EXPECT_FALSE(minimised(s));
    EXPECT_FALSE(s.indicator().visible());
    for (const char* name : clickSettings()) {
        EXPECT_TRUE(s.enabled(name)) << name;
    }
    s.runMs(10'000);
    EXPECT_EQ(leftPresses(s).size(), 1u);
}

TEST(clickRun, eachButtonPressesItsOwnFlags) {
    for (const ButtonCase& c : buttonCases) {
        SimSession s;
        s.pick("Combo1", c.button);
        s.click("cmdStart");
        s.runMs(1'000);
        ASSERT_EQ(s.desktop().mouseEvents.size(), 2u) << c.button;
        EXPECT_EQ(s.desktop().mouseEvents[0].flags, c.down);
        EXPECT_EQ(s.desktop().mouseEvents[1].flags, c.up);
    }
}

namespace {

struct LimitCase {
    const char* preset;
    const char* minutes; // Text4
    const char* clicks;  // Text5
    long long stopsAtMs; // after the start; -1: never within the run below
    std::size_t clicksMade;
};

// Starts a "Stop after" run at t=0 and reports when it stopped.
void expectLimit(const LimitCase& c, long long runMs) {
    SimSession s;
    s.pick("Combo3", c.preset);
    s.paste("Text4", c.minutes);
    s.paste("Text5", c.clicks);
    s.click("Option2"); // a box pasted with its own text raises no Change
    ASSERT_EQ(s.screen("Option2").value(), 1);
    const long long start = s.nowMs();
    s.click("cmdStart");
    long long stoppedAt = -1;
    for (long long t = 0; t < runMs && stoppedAt < 0; t += 100) {
        s.runMs(100);
        if (s.caption("cmdStart") == "Start") {
            stoppedAt = s.nowMs() - start;
        }
    }
    const std::string label = std::string(c.preset) + " " + c.minutes + " min / " + c.clicks + " clicks";
    EXPECT_EQ(stoppedAt, c.stopsAtMs) << label;
    EXPECT_EQ(leftPresses(s).size(), c.clicksMade) << label;
    if (stoppedAt >= 0) {
        EXPECT_FALSE(minimised(s)) << label;
        EXPECT_FALSE(s.indicator().visible()) << label;
        EXPECT_TRUE(s.enabled("Text1")) << label;
    }
}

} // namespace

TEST(stopAfter, clickLimitFirstStopsRightAfterThatClick) {
    expectLimit({"Very Fast", "10", "3", 300, 3}, 5'000);
    expectLimit({"Normal", "10", "100", 100'000, 100}, 200'000);
}

TEST(stopAfter, timeLimitFirstStopsOnItsTick) {
    expectLimit({"Normal", "0.05", "100", 3'000, 3}, 10'000);
    expectLimit({"Very Fast", "0.5", "1000", 30'000, 300}, 40'000);
}

TEST(stopAfter, limitsThatCanNeverBeMet) {
    expectLimit({"Normal", "0", "2.5", -1, 30}, 30'000); // a time limit of 0 and a fractional click count
    expectLimit({"Normal", "0", "-1", -1, 30}, 30'000);  // a negative click limit
    expectLimit({"Very Fast", "0", "0", -1, 300},
                30'000); // interval 1 clicks before the zero limit is tested
}

TEST(stopAfter, clickLimitZeroWithALongerIntervalStopsOnTheFirstTickWithoutAClick) {
    expectLimit({"Normal", "10", "0", 100, 0}, 5'000);
}

TEST(stopAfter, sixtyMinutesStopsAtTheHourExactly) {
    // Beyond what a 16-bit tick count can hold: the run still stops on tick 36000.
    expectLimit({"Very Fast", "60", "1000000", 3'600'000, 36'000}, 3'700'000);
}

TEST(stopAfter, fiftyThousandClicksStopRightAfterTheLastOne) {
    expectLimit({"Very Fast", "0", "50000", 5'000'000, 50'000}, 5'100'000);
}

TEST(stopAfter, aTimeLimitBeyondTheDoubleRangeStopsOnTheFirstTick) {
    // (minutes * 10) * 60 overflows: a test that cannot be evaluated counts as met.
    expectLimit({"Normal", "1e307", "100", 100, 0}, 5'000);
}

TEST(stopAfter, runUntilStoppedIgnoresTheLimits) {
    SimSession s;
    s.pick("Combo3", "Very Fast");
    s.paste("Text5", "3");
    s.click("Option1");
    s.click("cmdStart");
    s.runMs(2'000);
    EXPECT_EQ(leftPresses(s).size(), 20u);
    EXPECT_EQ(s.caption("cmdStart"), "Stop");
}

namespace {

// A run whose main window the user restored, with "Stop after" the given limits, the pointer resting on
// the window from 500 ms after the start until `awayAtMs`. Returns when the run started.
long long runWithThePointerOnTheWindow(SimSession& s, const char* minutes, const char* clicks,
                                       const char* action, long long awayAtMs) {
    s.pick("Combo2", action);
    s.paste("Text4", minutes);
    s.paste("Text5", clicks);
    s.click("Option2");
    const long long start = s.nowMs();
    s.click("cmdStart");
    s.runMs(500);
    s.restoreMain();
    s.pointAt("cmdStart");
    s.runMs(awayAtMs - (s.nowMs() - start));
    s.pointElsewhere();
    return start;
}

std::vector<long long> sinceStart(const std::vector<long long>& times, long long start) {
    std::vector<long long> since;
    since.reserve(times.size());
    for (const long long t : times) {
        since.push_back(t - start);
    }
    return since;
}

} // namespace

TEST(ownWindow, aTickWithThePointerOnTheMainWindowClicksNothingAndCountsNothing) {
    SimSession s;
    const long long start = runWithThePointerOnTheWindow(s, "0", "2", "Single click", 2'500);
    EXPECT_TRUE(leftPresses(s).empty()) << "the ticks at 1 s and 2 s";
    EXPECT_EQ(s.caption("cmdStart"), "Stop") << "no click counted toward the limit of 2";
    s.runMs(2'000);
    EXPECT_EQ(sinceStart(leftPresses(s), start), (std::vector<long long>{3'000, 4'000}))
        << "the grid goes on once the pointer has left";
    EXPECT_EQ(s.caption("cmdStart"), "Start") << "the limit met by the clicks really made";
}

TEST(ownWindow, aDoubleClickActionIsLeftOutWhole) {
    SimSession s;
    runWithThePointerOnTheWindow(s, "0", "100", "Double click", 2'500);
    EXPECT_TRUE(s.desktop().mouseEvents.empty());
    EXPECT_TRUE(s.desktop().sleeps.empty()) << "no pause of a double click that is not made";
}

TEST(ownWindow, theTimeLimitStillCountsEveryTick) {
    SimSession s;
    runWithThePointerOnTheWindow(s, "0.05", "100", "Single click", 3'500);
    EXPECT_TRUE(leftPresses(s).empty());
    EXPECT_EQ(s.caption("cmdStart"), "Start") << "stopped on tick 30, at 3 s";
}

TEST(ownWindow, theUsersStopClickDuringAVeryFastRunEndsIt) {
    SimSession s;
    s.pick("Combo3", "Very Fast");
    s.click("cmdStart");
    s.runMs(1'000);
    s.restoreMain();
    s.pointAt("cmdStart");
    const std::size_t before = leftPresses(s).size();
    s.runMs(1'000);
    EXPECT_EQ(leftPresses(s).size(), before) << "no click under the pointer, on Stop";
    s.click("cmdStart");
    s.runMs(1'000);
    EXPECT_EQ(s.caption("cmdStart"), "Start");
    EXPECT_EQ(leftPresses(s).size(), before);
}

TEST(doubleClick, fourEventsWithAHundredMsPauseThatHoldsUpEveryOtherTimer) {
    for (const ButtonCase& c : buttonCases) {
        SimSession s;
        s.pick("Combo1", c.button);
        s.pick("Combo2", "Double click");
        s.click("cmdStart");
        s.runMs(1'050);
        const auto& events = s.desktop().mouseEvents;
        ASSERT_EQ(events.size(), 4u) << c.button;
        EXPECT_EQ(events[0].flags, c.down);
        EXPECT_EQ(events[1].flags, c.up);
        EXPECT_EQ(events[2].flags, c.down);
        EXPECT_EQ(events[3].flags, c.up);
        EXPECT_EQ(toMs(events[1].at), 1'000);
        EXPECT_EQ(toMs(events[2].at), 1'100) << "the second pair 100 ms later";
        for (const auto& query : s.desktop().keyQueries) {
            const long long at = toMs(query.at);
            EXPECT_FALSE(at > 1'000 && at < 1'100) << "no F9 poll during the pause: " << at;
        }
    }
}

TEST(doubleClick, theLimitCountsActionsNotPresses) {
    SimSession s;
    s.pick("Combo3", "Fast");
    s.pick("Combo2", "Double click");
    s.paste("Text5", "4");
    s.click("cmdStart");
    s.runMs(10'000);
    EXPECT_EQ(leftPresses(s).size(), 8u);
    EXPECT_EQ(s.caption("cmdStart"), "Start");
}

TEST(doubleClick, everyTickDoubleClickingKeepsTheGridAndNeverStacksTicks) {
    SimSession s;
    s.pick("Combo3", "Very Fast");
    s.pick("Combo2", "Double click");
    s.click("cmdStart");
    s.runMs(10'000);
    const auto presses = leftPresses(s);
    // In virtual time the pause ends exactly on the next grid point: ticks stay 100 ms apart.
    ASSERT_EQ(presses.size(), 200u);
    for (std::size_t i = 2; i < presses.size(); i += 2) {
        EXPECT_EQ(presses[i] - presses[i - 2], 100);
    }
}
