// The driver's actions that take more than this process: time moved forward, the system's loops held
// open while it passes (a context menu, a drag of the title bar), and another program's focus with F9
// pressed at the X server, through the runner's hand.
#include "tests/win/win_driver.h"

#include "tests/win/send_input.h"
#include "tests/win/side_thread.h"
#include "tests/win/system_loop_state.h"

#include <chrono>
#include <cstdlib>

namespace tavrel::conformance {

using namespace std::chrono_literals;

namespace {

// The program's own loop turns every 20 ms while the driver waits; held in a system loop it turns once
// before and once after.
constexpr int maxTurnsInASystemLoop = 10;

using wintest::centreOf;
using wintest::tapKey;

} // namespace

void WinDriver::advance(Ms time) {
    passed_ += time;
    wintest::passTimeUntil(platform_.movableClock(), mark_ + passed_, [this](Ms wait) { pump(wait); });
}

void WinDriver::openContextMenu(std::string_view box, Ms openFor) {
    // The menu runs the system's loop on this thread from the right click until it closes. A thread of
    // the test's own waits for it to show, lets the time pass meanwhile (the system loop timer serves
    // the timers in there) and closes it with Esc.
    passed_ += openFor;
    const toolkit::Instant until = mark_ + passed_;
    const DWORD thread = ::GetCurrentThreadId();
    bool opened = false;
    bool closed = false;
    {
        wintest::SideThread person([&] {
            opened = waitFor([thread] { return wintest::menuShows(thread); }, 3000);
            if (opened) {
                wintest::passTimeUntil(platform_.movableClock(), until,
                                       [](Ms wait) { ::Sleep(static_cast<DWORD>(wait.count())); });
            }
            for (int tries = 0; tries < 3 && !closed; ++tries) {
                tapKey(VK_ESCAPE, 30);
                closed = waitFor([thread] { return !wintest::menuShows(thread); }, 1000);
            }
        });
        rightClick(box);
        pumpUntil([&] { return person.finished(); });
    }
    if (!opened || !closed) {
        problems_.push_back(std::string("the context menu of ") + std::string(box) +
                            (opened ? " did not close" : " did not open"));
    }
    pump(100ms);
}

void WinDriver::dragWindow(int dxPixels, int dyPixels, Ms heldFor) {
    // The title bar lies between the top of the window's frame and the top of its client area. The
    // button is held down at the X server, as a person holds it, while the time passes; on the system's
    // caption the press starts the system's move loop, which holds the program's thread until the
    // release (its own loop turns once or twice meanwhile), and the timers are served in there.
    RECT before{};
    ::GetWindowRect(main(), &before);
    POINT client{0, 0};
    ::ClientToScreen(main(), &client);
    const POINT start{(before.left + before.right) / 2, (before.top + client.y) / 2};
    std::string press =
        "mousemove " + std::to_string(start.x) + " " + std::to_string(start.y) + " mousedown 1";
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        press += " sleep 0.03 mousemove " + std::to_string(start.x + dxPixels * i / steps) + " " +
                 std::to_string(start.y + dyPixels * i / steps);
    }
    passed_ += heldFor;
    const toolkit::Instant until = mark_ + passed_;
    bool held = false;
    int turns = 0; // of this thread's own loop while the button is held
    {
        wintest::SideThread person([&] {
            held = hand_->xdotool(press);
            wintest::passTimeUntil(platform_.movableClock(), until,
                                   [](Ms wait) { ::Sleep(static_cast<DWORD>(wait.count())); });
            held = hand_->xdotool("mouseup 1") && held;
        });
        pumpUntil([&] {
            ++turns;
            return person.finished();
        });
    }
    pump(200ms);
    RECT after{};
    ::GetWindowRect(main(), &after);
    // The window manager counts the move from where the pointer passed its drag threshold: about
    // where it was dragged to is where it is.
    const POINT moved{after.left - before.left, after.top - before.top};
    if (!held) {
        problems_.emplace_back("the hand could not drag the title bar");
    } else if (std::abs(moved.x - dxPixels) > 4 || std::abs(moved.y - dyPixels) > 4) {
        problems_.push_back("the window did not follow the drag: moved by " + std::to_string(moved.x) + ", " +
                            std::to_string(moved.y));
    } else if (turns > maxTurnsInASystemLoop) {
        // The caption was the window manager's: the drag ran outside the program and shows nothing of
        // the system's loop (run_win_tests.py has wine draw the caption).
        problems_.push_back("the drag ran no system loop on the program's thread (its own loop turned " +
                            std::to_string(turns) + " times)");
    }
}

void WinDriver::focusOtherWindow() {
    // The other program's window clicked into, as a person does; the window manager activates it.
    for (int attempt = 0; attempt < 3 && ::GetForegroundWindow() != other_; ++attempt) {
        const POINT at = centreOf(other_);
        byHand("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
        pumpUntil([&] { return ::GetForegroundWindow() == other_; }, 1000ms);
    }
    if (::GetForegroundWindow() != other_) {
        problems_.emplace_back("the other program's window did not take the focus");
    }
    pump(100ms);
}

void WinDriver::pumpUntil(const std::function<bool()>& done, Ms limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) {
        if (app_.ended()) {
            ::Sleep(20);
        } else {
            pump(20ms);
        }
    }
}

bool WinDriver::waitFor(const std::function<bool()>& done, DWORD limitMs) {
    for (DWORD waited = 0; waited < limitMs && !done(); waited += 20) {
        ::Sleep(20);
    }
    return done();
}

void WinDriver::byHand(const std::string& request) {
    bool done = false;
    {
        wintest::SideThread person([&] { done = hand_->xdotool(request); });
        pumpUntil([&] { return person.finished(); });
    }
    if (!done) {
        problems_.push_back("the hand could not do: " + request);
    }
}

void WinDriver::holdF9Outside(Ms held, unsigned modifiers) {
    std::string keys;
    if ((modifiers & Shift) != 0) {
        keys += "shift+";
    }
    if ((modifiers & Control) != 0) {
        keys += "ctrl+";
    }
    if ((modifiers & Alt) != 0) {
        keys += "alt+";
    }
    keys += "F9";
    byHand("keydown " + keys + " sleep " + std::to_string(static_cast<double>(held.count()) / 1000.0) +
           " keyup " + keys);
    // Taps repeated on a 100 ms beat would keep one phase against the 100 ms poll: see holdF9.
    pump(20ms + Ms(23 * (taps_++ % 4)));
}

} // namespace tavrel::conformance
