#include "platform/linux/timing/click_times_file.h"

#include <atomic>
#include <cstdlib>

namespace tavrel::linuxqt {
namespace {

// The file a signal's handler writes: a signal handler reaches nothing else. One at a time.
std::atomic<const ClickTimesFile*> writtenOnSignal{nullptr};
std::atomic<const ClickTimes*> timesOnSignal{nullptr};
std::atomic<const char*> pathOnSignal{nullptr};

const char* askedFor() {
    const char* path = std::getenv(ClickTimesFile::environmentVariable);
    return path != nullptr && path[0] != '\0' ? path : nullptr;
}

} // namespace

ClickTimesFile::ClickTimesFile(const TickSource& ticks) : ClickTimesFile(askedFor(), ticks) {}

ClickTimesFile::ClickTimesFile(const char* path, const TickSource& ticks)
    : path_(path), times_(path != nullptr ? capacity : 0, ticks) {
    const ClickTimesFile* none = nullptr;
    if (path_ == nullptr || !writtenOnSignal.compare_exchange_strong(none, this)) {
        return;
    }
    timesOnSignal.store(&times_);
    pathOnSignal.store(path_);
    struct sigaction handler {};
    handler.sa_handler = &ClickTimesFile::endedBySignal;
    sigemptyset(&handler.sa_mask);
    sigaction(SIGTERM, &handler, &beforeTerm_);
    sigaction(SIGINT, &handler, &beforeInt_);
    sigaction(SIGHUP, &handler, &beforeHup_);
    handling_ = true;
}

ClickTimesFile::~ClickTimesFile() {
    if (handling_) {
        sigaction(SIGTERM, &beforeTerm_, nullptr);
        sigaction(SIGINT, &beforeInt_, nullptr);
        sigaction(SIGHUP, &beforeHup_, nullptr);
        timesOnSignal.store(nullptr);
        pathOnSignal.store(nullptr);
        writtenOnSignal.store(nullptr);
    }
    if (path_ != nullptr) {
        times_.writeFile(path_);
    }
}

void ClickTimesFile::endedBySignal(int signal) {
    const ClickTimes* times = timesOnSignal.load();
    const char* path = pathOnSignal.load();
    if (times != nullptr && path != nullptr) {
        times->writeFile(path);
    }
    // Then the signal's own way: the program ends as it would have.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
}

} // namespace tavrel::linuxqt
