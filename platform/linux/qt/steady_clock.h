#pragma once
// The toolkit's time on a real machine: the monotonic clock, counted from the program's start.
#include "toolkit/clock.h"

#include <chrono>

namespace tavrel::linuxqt {

class SteadyClock : public toolkit::Clock {
public:
    toolkit::Instant now() const override {
        return std::chrono::duration_cast<toolkit::Instant>(std::chrono::steady_clock::now() - start_);
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace tavrel::linuxqt
