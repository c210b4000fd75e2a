// tavrel_win_conformance [--hand] [SCENARIO...]: the one table of user scenarios played on the Windows
// toolkit, in process under wine, with real input: pointer, wheel and keys through SendInput into the
// system's input queue; the window manager's minimise, restore and close as the system commands it
// sends; the end of the session as the messages the system sends. Minutes pass by moving the toolkit's
// clock forward, so a countdown scenario takes seconds. With --hand the test runner lends its hand from
// outside wine (outside_hand.h): another program's window clicked into and F9 pressed while it has the
// keyboard, and the title bar held down while time passes, all at the X server; the other program is a
// window of the runner's (tools/win_click_target) in a process of its own. The program's clicks and
// commands are recorded, never made. Prints one line per scenario (ok, FAILED with the failed checks, or
// SKIPPED with the reason) and the time each took.
#include "app/program.h"
#include "platform/win32/win_control.h"
#include "platform/win32/win_dpi.h"
#include "platform/win32/win_event_loop.h"
#include "platform/win32/win_platform.h"
#include "platform/win32/win_text.h"
#include "platform/win32/win_window.h"
#include "tests/conformance/recording_desktop.h"
#include "tests/conformance/runner.h"
#include "tests/conformance/scenario.h"
#include "tests/win/movable_clock.h"
#include "tests/win/outside_hand.h"
#include "tests/win/send_input.h"
#include "tests/win/side_thread.h"
#include "tests/win/system_loop_state.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"

#include "platform/win32/windows_api.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrel::conformance {
namespace {

using namespace std::chrono_literals;

// The program's own loop turns every 20 ms while the driver waits; held in a system loop it turns once
// before and once after.
constexpr int maxTurnsInASystemLoop = 10;

// --- what the program hands the system, recorded; its clock, moved --------------------------------------

class RecordingPlatform : public win32::WinPlatform {
public:
    RecordingPlatform()
        : WinPlatform(::GetModuleHandleW(nullptr), L"C:\\nonexistent\\shutdown.exe"),
          recorder_(winDesktop(), clock_) {}
    toolkit::Desktop& desktop() override { return recorder_; }
    // The timers' clock, which the test moves forward (the program's own build has the system's).
    const toolkit::Clock& clock() const override { return clock_; }
    wintest::MovableClock& movableClock() { return clock_; }
    RecordingDesktop& recorder() { return recorder_; }

private:
    wintest::MovableClock clock_;
    RecordingDesktop recorder_;
};

// The window of another program (the runner's click target), null when there is none.
HWND otherProgramsWindow() {
    return ::FindWindowW(L"TavrelClickTarget", L"Click target");
}

// --- real input ---------------------------------------------------------------------------------------

using wintest::centreOf;
using wintest::sendKey;
using wintest::sendMouse;
using wintest::tapKey;

std::vector<WORD> modifierKeys(unsigned modifiers) {
    std::vector<WORD> keys;
    if ((modifiers & Shift) != 0) {
        keys.push_back(VK_SHIFT);
    }
    if ((modifiers & Control) != 0) {
        keys.push_back(VK_CONTROL);
    }
    if ((modifiers & Alt) != 0) {
        keys.push_back(VK_MENU);
    }
    return keys;
}

// Keys released after a hold, by a thread of their own.
struct KeyRelease {
    std::vector<WORD> keys; // in the order they are released
    DWORD afterMs;

    static DWORD WINAPI run(LPVOID self) {
        const auto& release = *static_cast<KeyRelease*>(self);
        ::Sleep(release.afterMs);
        for (WORD key : release.keys) {
            sendKey(key, false);
        }
        return 0;
    }
};

// --- the driver ------------------------------------------------------------------------------------------

class WinDriver : public Driver {
public:
    // hand: the runner's, or null when this run has none.
    explicit WinDriver(wintest::OutsideHand* hand)
        : app_(platform_), program_(app_), loop_(platform_, app_), hand_(hand),
          other_(otherProgramsWindow()) {
        program_.start();
        pump(400ms);
        ::SetForegroundWindow(main());
        pump(200ms);
    }
    ~WinDriver() override = default;
    WinDriver(const WinDriver&) = delete;
    WinDriver& operator=(const WinDriver&) = delete;

    Support supports(Capability capability) const override {
        switch (capability) {
        case Capability::DragWindow:
            if (hand_ == nullptr) {
                return {false, "a drag holds the button down at the X server, which only the runner's hand "
                               "reaches (run through run_win_tests.py)"};
            }
            return {};
        case Capability::ForeignFocus:
            if (hand_ == nullptr || other_ == nullptr) {
                return {false, "under wine the F9 poll sees a key sent by SendInput only while a window of "
                               "this process is active: another program's focus needs its window in a "
                               "process of its own and F9 pressed at the X server, which the runner lends "
                               "(run through run_win_tests.py)"};
            }
            return {};
        default:
            return {};
        }
    }
    // What went wrong in an action (the checks cannot see it), for the scenario's failures.
    const std::vector<std::string>& problems() const { return problems_; }
    Ms timingTolerance() const override { return 150ms; }

    void mark() override {
        mark_ = platform_.clock().now();
        passed_ = Ms(0);
    }
    Ms now() override { return since(platform_.clock().now()); }
    // Real actions take real time; it counts toward the time the scenario lets pass, so that times since
    // the mark mean what they mean in virtual time. Long stretches move the clock forward.
    void advance(Ms time) override {
        passed_ += time;
        wintest::passTimeUntil(platform_.movableClock(), mark_ + passed_, [this](Ms wait) { pump(wait); });
    }
    bool settle() override {
        pump(50ms);
        return true;
    }

    void click(std::string_view control) override {
        clickAt(pointOn(control), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
        closeDroppedList(control);
    }
    void doubleClick(std::string_view control) override {
        const POINT at = pointOn(control);
        sendMouse(0, at);
        for (int i = 0; i < 2; ++i) {
            wintest::clickAt(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
        }
        pump(250ms);
        closeDroppedList(control);
    }
    void rightClick(std::string_view control) override {
        clickAt(pointOn(control), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    }
    void middleClick(std::string_view control) override {
        clickAt(pointOn(control), MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
    }
    void wheel(std::string_view control, int notches) override {
        sendMouse(0, centreOf(native(control)));
        pump(50ms);
        // One wheel event a notch, as a wheel sends them.
        for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
            sendMouse(MOUSEEVENTF_WHEEL, centreOf(native(control)),
                      static_cast<DWORD>(notches < 0 ? -WHEEL_DELTA : WHEEL_DELTA));
            pump(100ms);
        }
        pump(100ms);
    }
    void key(Key key, unsigned modifiers) override {
        tapKey(virtualKey(key), 0, modifierKeys(modifiers));
        pump(200ms);
    }
    void tab() override { key(Key::Escape, NoModifier, VK_TAB); }
    void shiftTab() override { key(Key::Escape, Shift, VK_TAB); }
    void typeOver(std::string_view box, std::string_view text) override {
        click(box);
        key(Key::Escape, NoModifier, VK_HOME);
        key(Key::Escape, Shift, VK_END);
        for (char c : text) {
            const SHORT scan = ::VkKeyScanW(static_cast<wchar_t>(c));
            key(Key::Escape, (scan & 0x100) != 0 ? Shift : NoModifier, static_cast<WORD>(scan & 0xFF), 30ms);
        }
        pump(100ms);
    }
    void pick(std::string_view list, std::string_view item) override {
        HWND combo = native(list);
        clickAt(centreOf(combo), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ::GetComboBoxInfo(combo, &info);
        const auto& items = program_.frmMain().control<toolkit::ComboBox>(list).row().items;
        int index = 0;
        while (index < static_cast<int>(items.size()) && items[static_cast<std::size_t>(index)] != item) {
            ++index;
        }
        if (info.hwndList == nullptr || !::IsWindowVisible(info.hwndList)) {
            return; // the list did not open (a refused focus change): nothing to pick
        }
        RECT box{};
        ::SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(&box));
        POINT at{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        ::ClientToScreen(info.hwndList, &at);
        clickAt(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    }
    void openContextMenu(std::string_view box, Ms openFor) override {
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
    void dragWindow(int dxPixels, int dyPixels, Ms heldFor) override {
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
            problems_.push_back("the window did not follow the drag: moved by " + std::to_string(moved.x) +
                                ", " + std::to_string(moved.y));
        } else if (turns > maxTurnsInASystemLoop) {
            // The caption was the window manager's: the drag ran outside the program and shows nothing of
            // the system's loop (run_win_tests.py has wine draw the caption).
            problems_.push_back("the drag ran no system loop on the program's thread (its own loop turned " +
                                std::to_string(turns) + " times)");
        }
    }
    void minimiseWindow() override { systemCommand(SC_MINIMIZE); }
    void restoreWindow() override { systemCommand(SC_RESTORE); }
    void closeWindow() override { systemCommand(SC_CLOSE); }
    void endSession() override {
        // As the system ends a session: it asks, then tells.
        if (::SendMessageW(main(), WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF)) != FALSE &&
            !app_.ended()) {
            ::SendMessageW(main(), WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF));
        }
        pump(100ms);
    }
    void holdF9(Ms held, unsigned modifiers) override {
        if (other_ != nullptr && ::GetForegroundWindow() == other_) {
            holdF9Outside(held, modifiers);
            return;
        }
        // Wine reports a key sent by SendInput to the program only while one of its own windows has the
        // keyboard focus.
        DWORD process = 0;
        ::GetWindowThreadProcessId(::GetForegroundWindow(), &process);
        if (process != ::GetCurrentProcessId()) {
            ::SetForegroundWindow(main());
            pump(100ms);
        }
        // The release is sent from a thread of its own, on time: a tap the poll sees blocks this thread
        // for 100 ms, and a release sent from here would come only after it, seen by the next poll too.
        KeyRelease release{modifierKeys(modifiers), static_cast<DWORD>(held.count())};
        for (WORD m : release.keys) {
            sendKey(m, true);
        }
        sendKey(VK_F9, true);
        std::reverse(release.keys.begin(), release.keys.end());
        release.keys.insert(release.keys.begin(), VK_F9);
        HANDLE releaser = ::CreateThread(nullptr, 0, &KeyRelease::run, &release, 0, nullptr);
        // Taps repeated on a 100 ms beat would keep one phase against the 100 ms poll and might all fall
        // between two polls: the pause after each drifts.
        pump(held + 20ms + Ms(23 * (taps_++ % 4)));
        if (releaser != nullptr) {
            ::WaitForSingleObject(releaser, INFINITE);
            ::CloseHandle(releaser);
        } else {
            KeyRelease::run(&release);
        }
    }
    void focusOtherWindow() override {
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

    std::string text(std::string_view control) override {
        if (app_.ended()) {
            return {};
        }
        return win32::windowText(native(control));
    }
    bool checked(std::string_view control) override {
        return ::SendMessageW(native(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    bool enabled(std::string_view control) override { return ::IsWindowEnabled(native(control)) != FALSE; }
    bool visible(std::string_view control) override { return ::IsWindowVisible(native(control)) != FALSE; }
    std::string focusedControl() override {
        win32::WinWindow* window = platform_.windowOf(main());
        win32::WinControl* peer = window == nullptr ? nullptr : window->controlOf(::GetFocus());
        if (peer == nullptr) {
            // The window is not active: the control that gets the focus when it is.
            const toolkit::Control* focused = program_.frmMain().focused();
            return focused == nullptr ? std::string() : std::string(focused->name());
        }
        return std::string(peer->control().name());
    }
    bool holdsKeyboardFocus() override { return ::GetForegroundWindow() == main(); }
    WindowState windowState() override {
        return ::IsIconic(main()) != FALSE ? WindowState::Minimised : WindowState::Normal;
    }
    int clientHeightTwips() override {
        RECT client{};
        if (::IsIconic(main()) != FALSE) {
            return 0;
        }
        ::GetClientRect(main(), &client);
        return ::MulDiv(client.bottom, 1440, static_cast<int>(win32::dpiOf(main())));
    }
    bool indicatorVisible() override {
        return ::IsWindowVisible(reinterpret_cast<HWND>(program_.frmWorking().hWnd())) != FALSE;
    }
    bool textFitsItsBox(std::string_view control) override {
        // The text laid out as a static control draws it (broken at blanks, in the control's font), and
        // measured against the control's client area.
        HWND window = native(control);
        RECT room{};
        ::GetClientRect(window, &room);
        HDC dc = ::GetDC(window);
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
        HGDIOBJ before = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
        const std::wstring text = win32::windowTextW(window);
        RECT drawn{0, 0, room.right, 0};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &drawn,
                    DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        ::SelectObject(dc, before);
        ::ReleaseDC(window, dc);
        return drawn.right <= room.right && drawn.bottom <= room.bottom;
    }
    bool ended() override { return app_.ended(); }
    std::vector<ButtonEvent> buttonEvents() override { return platform_.recorder().buttonEventsSince(mark_); }
    std::vector<Command> commands() override { return platform_.recorder().commandsSince(mark_); }

private:
    HWND main() {
        return mainHwnd_ != nullptr ? mainHwnd_
                                    : (mainHwnd_ = reinterpret_cast<HWND>(program_.frmMain().hWnd()));
    }
    HWND native(std::string_view name) {
        return dynamic_cast<win32::WinControl&>(*program_.frmMain().find(name)->peer()).hwnd();
    }
    // Where the user clicks a control: its middle, or for a frame a spot of its own left of its controls.
    POINT pointOn(std::string_view control) {
        HWND window = native(control);
        if (program_.frmMain().find(control)->kind() != toolkit::ControlKind::Frame) {
            return centreOf(window);
        }
        RECT box{};
        ::GetWindowRect(window, &box);
        return POINT{box.left + 4, (box.top + box.bottom) / 2};
    }
    Ms since(toolkit::Instant at) const { return std::chrono::duration_cast<Ms>(at - mark_); }
    void pump(Ms time) {
        if (!app_.ended()) {
            loop_.runFor(std::chrono::duration_cast<toolkit::Duration>(time));
        }
    }
    // The loop turns until the condition holds, for a real time at most.
    void pumpUntil(const std::function<bool()>& done, Ms limit = 120s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until) {
            if (app_.ended()) {
                ::Sleep(20);
            } else {
                pump(20ms);
            }
        }
    }
    static bool waitFor(const std::function<bool()>& done, DWORD limitMs) {
        for (DWORD waited = 0; waited < limitMs && !done(); waited += 20) {
            ::Sleep(20);
        }
        return done();
    }
    // A request to the runner's hand, made from a thread of the test's own while the program's loop turns
    // (what the hand does at the X server comes back to this thread as messages).
    void byHand(const std::string& request) {
        bool done = false;
        {
            wintest::SideThread person([&] { done = hand_->xdotool(request); });
            pumpUntil([&] { return person.finished(); });
        }
        if (!done) {
            problems_.push_back("the hand could not do: " + request);
        }
    }
    // F9 pressed at the X server while another program has the keyboard: the key goes to that program's
    // window, and the poll reads it from the desktop's key state. xdotool releases it on time.
    void holdF9Outside(Ms held, unsigned modifiers) {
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
    void clickAt(POINT at, DWORD down, DWORD up) {
        sendMouse(0, at);
        pump(30ms);
        wintest::clickAt(at, down, up);
        pump(250ms);
    }
    // A click on a closed list drops it; the user closes it again without picking.
    void closeDroppedList(std::string_view control) {
        HWND native = this->native(control);
        if (!app_.ended() && ::SendMessageW(native, CB_GETDROPPEDSTATE, 0, 0) != FALSE) {
            key(Key::Escape, NoModifier);
        }
    }
    void key(Key, unsigned modifiers, WORD vk, Ms after = 150ms) {
        tapKey(vk, 0, modifierKeys(modifiers));
        pump(after);
    }
    static WORD virtualKey(Key key) {
        switch (key) {
        case Key::Enter:
            return VK_RETURN;
        case Key::Escape:
            return VK_ESCAPE;
        case Key::Space:
            return VK_SPACE;
        case Key::Up:
            return VK_UP;
        case Key::Down:
            return VK_DOWN;
        case Key::Left:
            return VK_LEFT;
        case Key::Right:
            return VK_RIGHT;
        case Key::F4:
            return VK_F4;
        }
        return 0;
    }
    void systemCommand(WPARAM command) {
        ::PostMessageW(main(), WM_SYSCOMMAND, command, 0);
        pump(400ms);
    }
    RecordingPlatform platform_;
    toolkit::Application app_;
    app::Program program_;
    win32::WinEventLoop loop_;
    HWND mainHwnd_ = nullptr;
    wintest::OutsideHand* hand_;
    HWND other_;
    std::vector<std::string> problems_;
    toolkit::Instant mark_{};
    Ms passed_{0};
    int taps_ = 0;
};

} // namespace
} // namespace tavrel::conformance

int wmain(int argc, wchar_t** argv) {
    using namespace tavrel::conformance;
    std::vector<std::string> only;
    std::unique_ptr<tavrel::wintest::OutsideHand> hand;
    for (int i = 1; i < argc; ++i) {
        if (std::wstring_view(argv[i]) == L"--hand") {
            hand = std::make_unique<tavrel::wintest::OutsideHand>();
        } else {
            only.push_back(tavrel::win32::narrow(argv[i]));
        }
    }
    const auto began = std::chrono::steady_clock::now();
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (const Scenario& scenario : scenarios()) {
        if (!only.empty() && std::find(only.begin(), only.end(), std::string(scenario.name)) == only.end()) {
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        Outcome outcome;
        {
            WinDriver driver(hand.get());
            outcome = play(scenario, driver);
            for (const std::string& problem : driver.problems()) {
                outcome.failures.push_back(std::string(scenario.name) + ": " + problem);
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (outcome.skipped) {
            ++skipped;
            std::printf("SKIPPED %s: %s\n", std::string(scenario.name).c_str(), outcome.skipped->c_str());
        } else if (outcome.failures.empty()) {
            ++passed;
            std::printf("ok      %s (%.1f s)\n", std::string(scenario.name).c_str(), seconds);
        } else {
            ++failed;
            for (const std::string& failure : outcome.failures) {
                std::printf("FAILED  %s (%.1f s)\n", failure.c_str(), seconds);
            }
        }
        std::fflush(stdout);
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("win conformance: %d passed, %d failed, %d skipped in %.0f s\n", passed, failed, skipped,
                total);
    return failed == 0 ? 0 : 1;
}
