#include "toolkit/scheduler.h"

#include <utility>

namespace tavrel::toolkit {

Scheduler::TimerId Scheduler::add(Duration period, std::function<void()> onDue) {
    slots_.push_back(Slot{.period = period, .onDue = std::move(onDue)});
    return slots_.size() - 1;
}

void Scheduler::setEnabled(TimerId id, bool enabled) {
    Slot& slot = slots_.at(id);
    if (enabled && !slot.enabled) {
        slot.origin = clock_.now();
        slot.due = slot.origin + slot.period;
    }
    // A timer with no period never ticks.
    slot.enabled = enabled && slot.period > Duration::zero();
}

std::optional<Instant> Scheduler::nextDue() const {
    std::optional<Instant> earliest;
    for (const Slot& slot : slots_) {
        if (slot.enabled && (!earliest || slot.due < *earliest)) {
            earliest = slot.due;
        }
    }
    return earliest;
}

bool Scheduler::runOneDue() {
    const Instant now = clock_.now();
    Slot* chosen = nullptr;
    for (Slot& slot : slots_) {
        if (slot.enabled && slot.due <= now && (chosen == nullptr || slot.due < chosen->due)) {
            chosen = &slot;
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    // The next delivery is the first grid point after now: whatever passed is delivered this once.
    const Instant delivered = chosen->due;
    const auto periodsPassed = (now - chosen->origin) / chosen->period;
    chosen->due = chosen->origin + (periodsPassed + 1) * chosen->period;
    ++deliveries_;
    struct Delivering {
        std::optional<Instant>& at;
        std::optional<Instant> before;
        ~Delivering() { at = before; }
    } delivering{delivering_, std::exchange(delivering_, delivered)};
    chosen->onDue();
    return true;
}

} // namespace tavrel::toolkit
