#pragma once
// For the portal's button sender's tests, on a private session bus (private_bus.h): a stand-in for the
// remote-desktop portal's NotifyPointerButton alone. It stands in where no real desktop can be steered: it
// hands each call to its "backend" after a delay chosen per press and per release, as the real portal hands
// each call to a thread of its own (so calls sent without waiting for each other reach the backend in another
// order), it can answer with an error, keep an answer back for ever, and leave the bus with calls unanswered.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DBusConnection;

namespace tavrel::linuxqt::testing {

class ButtonPortal {
public:
    using Clock = std::chrono::steady_clock;

    struct Call {
        int button;
        bool pressed;
        Clock::time_point received;
        Clock::time_point handled; // reached the backend, and answered (never: the epoch)
    };

    // How it answers, from the next call on.
    struct Answers {
        std::chrono::milliseconds pressDelay{0};
        std::chrono::milliseconds releaseDelay{0};
        bool failWithError = false; // the backend refuses, as a portal that took the call
        bool keepBack = false;      // never answers
    };

    // On the bus, as org.freedesktop.portal.Desktop.
    explicit ButtonPortal(const std::string& address);
    ~ButtonPortal();
    ButtonPortal(const ButtonPortal&) = delete;
    ButtonPortal& operator=(const ButtonPortal&) = delete;

    bool ready() const { return connection_ != nullptr; }
    void answer(Answers answers);
    // Leaves the bus at once, whatever is unanswered (the bus answers for it).
    void leave();

    // The calls received so far, in the order they arrived / reached the backend.
    std::vector<Call> received() const;
    std::vector<Call> handled() const;

private:
    struct Pending {
        void* call; // the DBusMessage
        Call seen;
        Clock::time_point answerAt;
        bool never;
        bool error;
    };

    void serve(const std::stop_token& stop);
    void answerDue();

    DBusConnection* connection_ = nullptr;
    mutable std::mutex mutex_;
    Answers answers_;
    std::vector<Call> received_;
    std::vector<Call> handled_;
    std::vector<Pending> pending_;
    bool left_ = false;
    std::jthread thread_;
};

} // namespace tavrel::linuxqt::testing
