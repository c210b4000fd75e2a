// The timer rules every platform shares: a fixed grid, a full first period, missed periods delivered
// once and never made up.
#include "platform/sim/sim_clock.h"
#include "toolkit/scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace tavrel;
using toolkit::milliseconds;

namespace {

long long ms(toolkit::Instant at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at).count();
}

struct Fixture {
    sim::SimClock clock;
    toolkit::Scheduler scheduler{clock};

    // Runs every delivery up to the time, as an idle thread would.
    void runUntil(long long untilMs) {
        while (auto due = scheduler.nextDue()) {
            if (ms(*due) > untilMs) {
                break;
            }
            clock.advanceTo(*due);
            scheduler.runOneDue();
        }
        clock.advanceTo(milliseconds(untilMs));
    }
};

} // namespace

TEST(scheduler, enablingStartsAFullPeriodOnAFixedGrid) {
    Fixture f;
    std::vector<long long> at;
    const auto id = f.scheduler.add(milliseconds(100), [&] { at.push_back(ms(f.clock.now())); });
    f.clock.advanceTo(milliseconds(30));
    f.scheduler.setEnabled(id, true);
    f.runUntil(450);
    EXPECT_EQ(at, (std::vector<long long>{130, 230, 330, 430}));
}

TEST(scheduler, periodsMissedDuringABusyHandlerAreDeliveredOnceAndTheGridHolds) {
    Fixture f;
    std::vector<long long> at;
    bool busyOnce = true;
    const auto id = f.scheduler.add(milliseconds(100), [&] {
        at.push_back(ms(f.clock.now()));
        if (busyOnce) {
            busyOnce = false;
            f.clock.advance(milliseconds(350)); // the handler holds the thread past three due times
        }
    });
    f.scheduler.setEnabled(id, true);
    f.runUntil(800);
    // 100 runs until 450: 200, 300 and 400 passed; one delivery at 450, then back on the grid at 500.
    EXPECT_EQ(at, (std::vector<long long>{100, 450, 500, 600, 700, 800}));
}

TEST(scheduler, aTimerHeldUpByAnotherIsDeliveredOnceWhenTheThreadIsFree) {
    Fixture f;
    std::vector<std::pair<char, long long>> at;
    const auto slow = f.scheduler.add(milliseconds(100), [&] {
        at.emplace_back('s', ms(f.clock.now()));
        f.clock.advance(milliseconds(250));
    });
    const auto poll = f.scheduler.add(milliseconds(100), [&] { at.emplace_back('p', ms(f.clock.now())); });
    f.scheduler.setEnabled(slow, true);
    f.scheduler.setEnabled(poll, true);
    f.runUntil(360);
    ASSERT_GE(at.size(), 3u);
    EXPECT_EQ(at[0], std::make_pair('s', 100LL));
    EXPECT_EQ(at[1], std::make_pair('p', 350LL)); // due at 100, delivered once the thread is free
    EXPECT_EQ(at[2], std::make_pair('s', 350LL)); // its next grid point, 300, had passed too
}

TEST(scheduler, disableStopsAndReenableRestartsTheGrid) {
    Fixture f;
    std::vector<long long> at;
    const auto id = f.scheduler.add(milliseconds(100), [&] { at.push_back(ms(f.clock.now())); });
    f.scheduler.setEnabled(id, true);
    f.runUntil(250);
    f.scheduler.setEnabled(id, false);
    f.runUntil(1000);
    f.scheduler.setEnabled(id, true);
    f.runUntil(1250);
    EXPECT_EQ(at, (std::vector<long long>{100, 200, 1100, 1200}));
}

TEST(scheduler, aTimerWithoutAPeriodNeverTicks) {
    Fixture f;
    int ticks = 0;
    const auto id = f.scheduler.add(milliseconds(0), [&] { ++ticks; });
    f.scheduler.setEnabled(id, true);
    EXPECT_FALSE(f.scheduler.nextDue().has_value());
    EXPECT_EQ(ticks, 0);
}

TEST(scheduler, aDeliveryKnowsTheGridPointItIsFor_lateOrNot_andNothingBetweenDeliveries) {
    Fixture f;
    std::vector<std::pair<long long, long long>> deliveredFor; // (grid point, now)
    const auto slow = f.scheduler.add(milliseconds(100), [&] {
        deliveredFor.emplace_back(ms(f.scheduler.delivering().value()), ms(f.clock.now()));
        f.clock.advance(milliseconds(130));
    });
    const auto poll = f.scheduler.add(milliseconds(100), [&] {
        deliveredFor.emplace_back(ms(f.scheduler.delivering().value()), ms(f.clock.now()));
    });
    f.scheduler.setEnabled(slow, true);
    f.scheduler.setEnabled(poll, true);
    EXPECT_FALSE(f.scheduler.delivering().has_value());
    f.runUntil(260);
    EXPECT_FALSE(f.scheduler.delivering().has_value());
    // The poll, held up by the slow timer, is delivered at 230 for its grid point at 100.
    EXPECT_EQ(deliveredFor,
              (std::vector<std::pair<long long, long long>>{{100, 100}, {100, 230}, {200, 230}}));
}
