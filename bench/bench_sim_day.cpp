// A 24-hour click run at "Very Fast" in virtual time: every tick and click accounted for, with the real
// time and memory it costs. Prints figures; asserts nothing about speed.
#include "platform/sim/sim_session.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

int main() {
    using namespace tavrel;
    constexpr long long day = 24LL * 60 * 60 * 1000;

    const auto began = std::chrono::steady_clock::now();
    sim::SimSession s;
    s.desktop().setKeepDetails(false); // counts only: a day of events would otherwise be stored one by one
    s.pick("Combo3", "Very Fast");
    s.click("cmdStart");
    const auto deliveriesBefore = s.application().scheduler().deliveries();
    s.runMs(day);
    const auto deliveries = s.application().scheduler().deliveries() - deliveriesBefore;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const unsigned long long clicks = s.desktop().mouseEventCount / 2;
    // Three timers run through the day: the click tick and the F9 poll at 100 ms, the indicator at 500 ms.
    const unsigned long long expectedTicks = day / 100;
    const unsigned long long expectedDeliveries = 2 * expectedTicks + day / 500;

    std::printf("24-hour \"Very Fast\" click run in virtual time\n");
    std::printf("  virtual time         %lld ms\n", s.nowMs());
    std::printf("  timer deliveries     %llu (expected %llu)\n", static_cast<unsigned long long>(deliveries),
                expectedDeliveries);
    std::printf("  click ticks          %llu (expected %llu)\n", clicks, expectedTicks);
    std::printf("  clicks delivered     %llu (asked %llu)\n", clicks, expectedTicks);
    std::printf("  F9 polls             %llu\n", static_cast<unsigned long long>(s.desktop().keyQueryCount));
    std::printf("  elapsed real time    %.3f s\n", seconds);
    std::printf("  peak RSS             %ld KiB\n", usage.ru_maxrss);
    return clicks == expectedTicks && deliveries == expectedDeliveries ? 0 : 1;
}
