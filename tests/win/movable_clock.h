#pragma once
// The Windows toolkit's clock, which a test can move forward: the performance counter, as the program
// has it, plus an offset. The countdown's minutes pass in an instant and every timer sees the same jump
// (a jump over several periods delivers each timer once). The offset is read on the program's thread and
// may be moved from a test's own thread while the system runs one of its loops on the program's thread
// (a context menu, a drag), so it is atomic.
#include "platform/win32/win_clock.h"
#include "toolkit/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>

namespace tavrel::wintest {

class MovableClock : public toolkit::Clock {
public:
    toolkit::Instant now() const override {
        return system_.now() + toolkit::Duration(offset_.load(std::memory_order_relaxed));
    }
    void advance(toolkit::Duration by) { offset_.fetch_add(by.count(), std::memory_order_relaxed); }

private:
    win32::QpcClock system_;
    std::atomic<toolkit::Duration::rep> offset_{0};
};

// Moves the clock on to `target`: a stretch of more than ten seconds in jumps shorter than a minute (so
// the countdown's minute sees each of its grid points), `wait` giving the program's loop its turn after
// each, and the last second and a half in real time, so due times keep their grid.
inline void passTimeUntil(MovableClock& clock, toolkit::Instant target,
                          const std::function<void(std::chrono::milliseconds)>& wait) {
    using namespace std::chrono_literals;
    while (target - clock.now() > 10s) {
        clock.advance(std::min<toolkit::Duration>(target - clock.now() - 1500ms, 30s));
        wait(150ms); // the F9 poll wakes the loop at least every 100 ms; the due timers run then
    }
    if (const toolkit::Duration left = target - clock.now(); left > toolkit::Duration::zero()) {
        wait(std::chrono::ceil<std::chrono::milliseconds>(left));
    }
}

} // namespace tavrel::wintest
