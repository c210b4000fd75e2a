#pragma once
// The click times, kept when the environment asks for them: TAVREL_CLICK_TIMES names the file they are
// written to when the program ends, by its own exit or by a signal that ends it (SIGTERM, SIGINT,
// SIGHUP: a benchmark ends the program that way). Unset or empty, nothing is kept and no signal's
// handling changes.
#include "platform/linux/timing/click_times.h"

#include <csignal>

namespace tavrel::linuxqt {

class ClickTimesFile {
public:
    // The events a run keeps: 27 minutes of "Very Fast" single clicks, 2 MiB.
    static constexpr std::size_t capacity = 32768;
    static constexpr const char* environmentVariable = "TAVREL_CLICK_TIMES";

    // As the environment asks; the tick source must outlive this.
    explicit ClickTimesFile(const TickSource& ticks);
    // Into this file (null: nothing kept).
    ClickTimesFile(const char* path, const TickSource& ticks);
    // Writes the file.
    ~ClickTimesFile();
    ClickTimesFile(const ClickTimesFile&) = delete;
    ClickTimesFile& operator=(const ClickTimesFile&) = delete;

    ClickTimes& times() { return times_; }

private:
    static void endedBySignal(int signal);

    const char* path_;
    ClickTimes times_;
    bool handling_ = false; // this one's signal handlers are in place
    struct sigaction beforeTerm_ {};
    struct sigaction beforeInt_ {};
    struct sigaction beforeHup_ {};
};

} // namespace tavrel::linuxqt
