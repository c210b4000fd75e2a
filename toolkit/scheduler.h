#pragma once
// The one scheduler that owns every timer of the program.
//
// A timer with period P enabled at t0 is due at t0 + P, t0 + 2P, ... on a fixed grid: enabling starts a
// full period, and the grid never slides, so an idle program ticks with no drift. A due time that passes
// while a handler runs is delivered once, as soon as the thread is free; periods missed meanwhile are
// not made up. Platforms only supply the clock and wake the thread at nextDue().
#include "toolkit/clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace tavrel::toolkit {

class Scheduler {
public:
    using TimerId = std::size_t;

    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Registers a timer (disabled); onDue is called each time it is delivered.
    TimerId add(Duration period, std::function<void()> onDue);
    void setEnabled(TimerId id, bool enabled);
    bool enabled(TimerId id) const { return slots_.at(id).enabled; }

    // The earliest due time of any enabled timer.
    std::optional<Instant> nextDue() const;

    // Delivers the one timer that is due now with the earliest due time (ties go to the timer registered
    // first). Returns false when none is due.
    bool runOneDue();

    // While a timer is being delivered, the grid point it was delivered for (however late it runs);
    // nothing between deliveries. A platform stamps what a tick does with it.
    std::optional<Instant> delivering() const { return delivering_; }

    std::size_t size() const { return slots_.size(); }

    // Number of deliveries so far (for benchmarks).
    std::uint64_t deliveries() const { return deliveries_; }

private:
    struct Slot {
        Duration period{};
        Instant origin{};
        Instant due{};
        bool enabled = false;
        std::function<void()> onDue;
    };

    const Clock& clock_;
    std::deque<Slot> slots_; // a deque: adding a timer never moves the others
    std::uint64_t deliveries_ = 0;
    std::optional<Instant> delivering_;
};

} // namespace tavrel::toolkit
