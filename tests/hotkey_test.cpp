// F9, polled ten times a second: it presses Start exactly as a click does, from anywhere.
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavrel;
using namespace tavrel::testing;

namespace {

// The poll times at which F9 was seen down, i.e. the toggles.
std::vector<long long> toggles(SimSession& s) {
    std::vector<long long> at;
    for (const auto& query : s.desktop().keyQueries) {
        // The high bit of the result says the key is down now. The cast to unsigned keeps the
        // negative 16-bit value from being sign-extended before the mask.
        if ((static_cast<std::uint16_t>(query.result) & 0x8000U) != 0) {
            at.push_back(toMs(query.at));
        }
    }
    return at;
}

} // namespace

TEST(hotkey, aTapThroughOnePollStartsARunAndAnotherStopsIt) {
    SimSession s;
    s.holdF9(toolkit::milliseconds(60), toolkit::milliseconds(250)); // down 250..310: the poll at 300 sees it
    s.runMs(400);
    EXPECT_EQ(toggles(s), (std::vector<long long>{300}));
    EXPECT_EQ(s.caption("cmdStart"), "Stop");
    EXPECT_TRUE(minimised(s));
    EXPECT_TRUE(s.indicator().visible());
    s.runMs(1'000);
    // The run began at 300 and its first press comes one default interval of a second later. The
    // next would be due at 2300, while the clock stands at 1400.
    EXPECT_EQ(leftPresses(s), (std::vector<long long>{1'300}));

    // Counted from the clock's 1400, the key is down from 1450 to 1510.
    s.holdF9(toolkit::milliseconds(60), toolkit::milliseconds(50));
    s.runMs(200);
    EXPECT_EQ(s.caption("cmdStart"), "Start");
    EXPECT_FALSE(minimised(s)) << "the stop restores the window";
    EXPECT_FALSE(s.indicator().visible());
}

TEST(hotkey, heldForASecondTogglesOncePerPollAtLeast100msApart) {
    SimSession s;
    s.holdF9(toolkit::milliseconds(1'000), toolkit::milliseconds(50)); // down 50..1050
    s.runMs(2'000);
    const auto at = toggles(s);
    // Asserted before the loop, which would pass without checking anything on an empty list.
    ASSERT_EQ(at.size(), 10u);
    for (std::size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 100);
    }
    // Every sleep after a toggle is 100 ms, and nothing ran during one.
    EXPECT_EQ(s.desktop().sleeps.size(), 10u);
    EXPECT_EQ(s.caption("cmdStart"), "Start") << "an even number of toggles ends idle";
}

TEST(hotkey, aTapBetweenTwoPollsIsNotSeen) {
    SimSession s;
    s.holdF9(toolkit::milliseconds(50), toolkit::milliseconds(120)); // down 120..170, polls at 100 and 200
    s.runMs(500);
    EXPECT_TRUE(toggles(s).empty());
    ASSERT_GE(s.desktop().keyQueries.size(), 2u);
    // Entry 1 is the poll at 200, the first after the key went up at 170. Only the low bit is set,
    // which toggles() ignores, as the program must.
    EXPECT_EQ(s.desktop().keyQueries[1].result, 0x0001) << "pressed since the last query, but up now";
    EXPECT_EQ(s.caption("cmdStart"), "Start");
    EXPECT_FALSE(s.indicator().visible());
}

TEST(hotkey, worksWhileTheUserTypesAndDoesNotValidateTheBox) {
    SimSession s;
    s.paste("Text2", "abc");
    s.holdF9(toolkit::milliseconds(60), toolkit::milliseconds(50));
    // Long enough for two presses at the default interval, so the empty list below is not just a
    // run cut short.
    s.runMs(3'000);
    EXPECT_EQ(s.caption("cmdStart"), "Stop") << "the run started without the focus leaving the box";
    EXPECT_EQ(s.caption("Text2"), "abc");
    EXPECT_TRUE(leftPresses(s).empty()) << "an interval that does not read makes a run that does not click";
}

TEST(hotkey, togglesOnlyTheClickRunNotTheCountdown) {
    SimSession s;
    s.click("cmdStartShtdwnTimer");
    s.holdF9(toolkit::milliseconds(60), toolkit::milliseconds(50));
    s.runMs(200);
    EXPECT_EQ(s.caption("cmdStart"), "Stop");
    // Both buttons read Stop while their own timer runs, so this says the countdown is still armed
    // after F9 started the clicks.
    EXPECT_EQ(s.caption("cmdStartShtdwnTimer"), "Stop");
    EXPECT_TRUE(s.visible("Label21"));
}
