#include "platform/linux/qt/toolkit_driver.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace tavrel::linuxqt {
namespace {

// A tick due within this is slept out on the thread rather than left to the event loop: there a repaint
// (the indicator's frame every half second) or any other event could come first and hold up the click.
constexpr toolkit::Duration sleptOut = std::chrono::milliseconds(2);

} // namespace

ToolkitDriver::ToolkitDriver() {
    // The scheduler decides when a timer is due; Qt's timer only wakes the thread shortly before.
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake_, &QTimer::timeout, [this] {
        const toolkit::Instant woke = app_->clock().now();
        report([this, woke] { runTicksDueSoon(woke); });
    });
}

void ToolkitDriver::attach(toolkit::Application& app) {
    app_ = &app;
}

bool ToolkitDriver::report(const std::function<void()>& action) {
    if (app_ == nullptr || depth_ > 0 || app_->ended()) {
        return false;
    }
    ++depth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    action();
    wakeAtNextDue();
    return true;
}

void ToolkitDriver::runTicksDueSoon(toolkit::Instant woke) {
    wokeAt_ = woke;
    struct Awake {
        std::optional<toolkit::Instant>& at;
        ~Awake() { at.reset(); }
    } awake{wokeAt_};
    // After the first round, only a tick that is not due yet is slept out: one that came due while a
    // handler ran (a double click's pause) waits for the event loop's turn, as any event does, so that
    // a run of late ticks never shuts the event loop out. One round over the timers at most.
    for (std::size_t round = 0; round <= app_->scheduler().size() && !app_->ended(); ++round) {
        const auto due = app_->scheduler().nextDue();
        if (!due) {
            return;
        }
        const toolkit::Duration early = *due - app_->clock().now();
        if (early > sleptOut || (round > 0 && early <= toolkit::Duration::zero())) {
            return;
        }
        if (early > toolkit::Duration::zero()) {
            std::this_thread::sleep_for(early);
        }
        app_->runDueTimers();
        wokeAt_ = app_->clock().now(); // the thread is free for the next tick from here
    }
}

void ToolkitDriver::wakeAtNextDue() {
    if (app_->ended()) {
        wake_.stop();
        QCoreApplication::exit(0);
        return;
    }
    const auto due = app_->scheduler().nextDue();
    if (!due) {
        wake_.stop();
        return;
    }
    // Qt's timers count whole milliseconds and may fire up to one late: wake one to two milliseconds
    // early, and sleep out the rest precisely (runTicksDueSoon), so ticks keep to their grid.
    const auto wait = *due - app_->clock().now();
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(wait).count() - 1;
    wake_.start(static_cast<int>(ms > 0 ? ms : 0));
}

} // namespace tavrel::linuxqt
