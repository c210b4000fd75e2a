#include "platform/win32/win_clock.h"

namespace tavrel::win32 {

QpcClock::QpcClock() {
    LARGE_INTEGER value;
    ::QueryPerformanceFrequency(&value);
    frequency_ = value.QuadPart;
    ::QueryPerformanceCounter(&value);
    origin_ = value.QuadPart;
}

toolkit::Instant QpcClock::now() const {
    LARGE_INTEGER value;
    ::QueryPerformanceCounter(&value);
    const LONGLONG ticks = value.QuadPart - origin_;
    // Whole seconds and the rest apart, so that the product cannot overflow in a long run.
    const LONGLONG micros = ticks / frequency_ * 1'000'000 + ticks % frequency_ * 1'000'000 / frequency_;
    return toolkit::Instant{micros};
}

} // namespace tavrel::win32
