#pragma once
// The toolkit's time on a real machine: the monotonic clock, counted from the program's start.
#include "toolkit/clock.h"

#include <chrono>
#include <cstdint>

namespace tavrel::linuxqt {

class SteadyClock : public toolkit::Clock {
public:
    toolkit::Instant now() const override {
        return std::chrono::duration_cast<toolkit::Instant>(std::chrono::steady_clock::now() - start_);
    }
    // The instant in nanoseconds of the monotonic clock itself (CLOCK_MONOTONIC, which steady_clock
    // reads on Linux), as other programs time their events.
    std::int64_t monotonicNs(toolkit::Instant at) const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>((start_ + at).time_since_epoch()).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace tavrel::linuxqt
