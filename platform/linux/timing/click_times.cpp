#include "platform/linux/timing/click_times.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <string_view>

namespace tavrel::linuxqt {
namespace {

constexpr MonotonicNs nanosecondsPerSecond = 1'000'000'000;

// One line of text built in place: no allocation, no locale, nothing a signal handler may not call.
class Line {
public:
    void text(std::string_view part) {
        for (const char c : part) {
            put(c);
        }
    }
    void number(std::int64_t value) {
        if (value < 0) {
            put('-');
        }
        // The magnitude, also of the most negative value.
        std::uint64_t left =
            value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
        std::array<char, 20> digits{};
        std::size_t count = 0;
        do {
            digits.at(count++) = static_cast<char>('0' + left % 10);
            left /= 10;
        } while (left != 0);
        while (count > 0) {
            put(digits.at(--count));
        }
    }
    bool writeTo(int fd) const {
        std::size_t done = 0;
        while (done < size_) {
            const ssize_t wrote = ::write(fd, buffer_.data() + done, size_ - done);
            if (wrote <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(wrote);
        }
        return true;
    }

private:
    void put(char c) {
        if (size_ < buffer_.size()) {
            buffer_.at(size_++) = c;
        }
    }

    std::array<char, 256> buffer_{};
    std::size_t size_ = 0;
};

std::string_view nameOf(toolkit::MouseButton button) {
    switch (button) {
    case toolkit::MouseButton::Left:
        return "left";
    case toolkit::MouseButton::Right:
        return "right";
    case toolkit::MouseButton::Middle:
        return "middle";
    }
    return "?";
}

std::string_view nameOf(ClickWay way) {
    switch (way) {
    case ClickWay::X11:
        return "x11";
    case ClickWay::VirtualPointer:
        return "virtual-pointer";
    case ClickWay::Portal:
        return "portal";
    }
    return "?";
}

} // namespace

MonotonicNs monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<MonotonicNs>(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

// Every time is 0 until known. `number` is the event's number + 1 while the record holds it, 0 while it
// is being claimed: a reader that sees the same number before and after reading the rest read one event.
struct ClickTimes::Record {
    std::atomic<std::uint64_t> number{0};
    std::atomic<std::uint8_t> button{0};
    std::atomic<bool> pressed{false};
    std::atomic<ClickWay> madeFor{ClickWay::X11};
    std::atomic<ClickWay> leftBy{ClickWay::X11};
    std::atomic<MonotonicNs> due{0};
    std::atomic<MonotonicNs> woke{0};
    std::atomic<MonotonicNs> made{0};
    std::atomic<MonotonicNs> left{0};
    std::atomic<MonotonicNs> answered{0};
};

ClickTimes::ClickTimes(std::size_t capacity, const TickSource& ticks)
    : capacity_(capacity), records_(std::make_unique<Record[]>(capacity)), ticks_(&ticks) {}

ClickTimes::ClickTimes() = default;

ClickTimes::~ClickTimes() = default;

ClickTimes::Event ClickTimes::made(toolkit::ButtonEvent event, ClickWay way) {
    if (capacity_ == 0) {
        return none;
    }
    const MonotonicNs now = monotonicNow();
    const std::uint64_t number = made_.fetch_add(1, std::memory_order_relaxed);
    Record& record = records_[number % capacity_];
    constexpr auto relaxed = std::memory_order_relaxed;
    record.number.store(0, relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const std::optional<RunningTick> tick = ticks_->runningTick();
    record.button.store(static_cast<std::uint8_t>(event.button), relaxed);
    record.pressed.store(event.pressed, relaxed);
    record.madeFor.store(way, relaxed);
    record.leftBy.store(way, relaxed);
    record.due.store(tick ? tick->due : 0, relaxed);
    record.woke.store(tick ? tick->woke : 0, relaxed);
    record.made.store(now, relaxed);
    record.left.store(0, relaxed);
    record.answered.store(0, relaxed);
    record.number.store(number + 1, std::memory_order_release);
    return number + 1;
}

ClickTimes::Record* ClickTimes::recordOf(Event event) const {
    if (event == none || capacity_ == 0) {
        return nullptr;
    }
    Record& record = records_[(event - 1) % capacity_];
    // An event so old that its record holds a newer one by now is no longer kept.
    return record.number.load(std::memory_order_acquire) == event ? &record : nullptr;
}

void ClickTimes::left(Event event, ClickWay way, MonotonicNs at) {
    if (Record* record = recordOf(event)) {
        record->leftBy.store(way, std::memory_order_relaxed);
        record->left.store(at, std::memory_order_relaxed);
    }
}

void ClickTimes::answered(Event event, MonotonicNs at) {
    if (Record* record = recordOf(event)) {
        record->answered.store(at, std::memory_order_relaxed);
    }
}

bool ClickTimes::writeTo(int fd) const {
    Line header;
    header.text(
        "# tavrel click times: number button pressed made-for left-by, then the due time of its tick, "
        "when the thread woke for it, made, left the program, answered by the portal: ns on the "
        "monotonic clock, 0 unknown\n");
    if (!header.writeTo(fd)) {
        return false;
    }
    const std::uint64_t made = made_.load(std::memory_order_acquire);
    const std::uint64_t first = made > capacity_ ? made - capacity_ : 0;
    for (std::uint64_t number = first; number < made; ++number) {
        const Record& record = records_[number % capacity_];
        constexpr auto relaxed = std::memory_order_relaxed;
        if (record.number.load(std::memory_order_acquire) != number + 1) {
            continue; // being claimed this moment
        }
        Line line;
        line.number(static_cast<std::int64_t>(number + 1));
        line.text(" ");
        line.text(nameOf(static_cast<toolkit::MouseButton>(record.button.load(relaxed))));
        line.text(record.pressed.load(relaxed) ? " 1 " : " 0 ");
        line.text(nameOf(record.madeFor.load(relaxed)));
        line.text(" ");
        line.text(nameOf(record.leftBy.load(relaxed)));
        for (const std::atomic<MonotonicNs>* time :
             {&record.due, &record.woke, &record.made, &record.left, &record.answered}) {
            line.text(" ");
            line.number(time->load(relaxed));
        }
        line.text("\n");
        std::atomic_thread_fence(std::memory_order_acquire);
        if (record.number.load(relaxed) == number + 1 && !line.writeTo(fd)) {
            return false;
        }
    }
    return true;
}

bool ClickTimes::writeFile(const char* path) const {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = writeTo(fd);
    return ::close(fd) == 0 && written;
}

} // namespace tavrel::linuxqt
