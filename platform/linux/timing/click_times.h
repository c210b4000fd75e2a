#pragma once
// The times of the program's button events, kept for a benchmark to read: for each event the due time
// of the tick that made it, when the thread woke for that tick, when the event was handed to the way its
// clicks go, when it left the program (on the X server's or the compositor's socket, or the bus's) and,
// through the portal, when the portal answered it.
//
// A ring of records allocated once, when the times are asked for; nothing on the click's path allocates,
// locks or writes a file: a record is claimed by the user-interface thread when an event is made, and its
// later times are stored by whichever thread sees them (the portal's answers come on QtDBus's thread).
// The records are written out as text at the program's exit; writeTo() calls nothing a signal handler may
// not, so that a program ended by a signal writes them too. When the times are not asked for, every call
// here does nothing.
#include "toolkit/desktop.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrel::linuxqt {

// Nanoseconds on the monotonic clock (CLOCK_MONOTONIC), the clock the X server and the compositors time
// their input events by.
using MonotonicNs = std::int64_t;

MonotonicNs monotonicNow();

// The way a button event left the program.
enum class ClickWay : std::uint8_t { X11, VirtualPointer, Portal };

// The tick that is running now: the grid point it is for, and when the thread woke for it.
struct RunningTick {
    MonotonicNs due = 0;
    MonotonicNs woke = 0;
};

class TickSource {
public:
    virtual ~TickSource() = default;
    // The tick running now; nothing outside a tick (an event made by anything else).
    virtual std::optional<RunningTick> runningTick() const = 0;
};

class ClickTimes {
public:
    // Names one event's record to the stamps below; none when the times are not kept.
    using Event = std::uint64_t;
    static constexpr Event none = 0;

    // Keeps nothing.
    ClickTimes();
    // Keeps the last `capacity` events, the ticks' times from the source, which must outlive this.
    ClickTimes(std::size_t capacity, const TickSource& ticks);
    ~ClickTimes();
    ClickTimes(const ClickTimes&) = delete;
    ClickTimes& operator=(const ClickTimes&) = delete;

    bool kept() const { return capacity_ > 0; }

    // An event handed to its way now, on the user-interface thread.
    Event made(toolkit::ButtonEvent event, ClickWay way);
    // The event left the program at that time (any thread); it may go another way than it was made for.
    void left(Event event, ClickWay way, MonotonicNs at);
    // The portal answered the event at that time (any thread).
    void answered(Event event, MonotonicNs at);
    // The same, now; the clock is read only for an event that is kept.
    void leftNow(Event event, ClickWay way) {
        if (event != none) {
            left(event, way, monotonicNow());
        }
    }
    void answeredNow(Event event) {
        if (event != none) {
            answered(event, monotonicNow());
        }
    }

    // Writes every kept event, oldest first, one line each (see the header line it writes), to the file
    // descriptor; false when a write failed. Async-signal-safe.
    bool writeTo(int fd) const;
    // The same into a new file, replaced if there; false when it cannot be written. Async-signal-safe.
    bool writeFile(const char* path) const;

private:
    struct Record;
    Record* recordOf(Event event) const;

    std::size_t capacity_ = 0;
    std::unique_ptr<Record[]> records_;
    const TickSource* ticks_ = nullptr;
    std::atomic<std::uint64_t> made_{0}; // events made so far
};

} // namespace tavrel::linuxqt
