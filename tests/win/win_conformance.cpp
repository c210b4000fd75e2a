// tavrel_win_conformance [SCENARIO...]: the one table of user scenarios played on the Windows toolkit,
// in process under wine, with real input: pointer, wheel and keys through SendInput into the system's
// input queue; the window manager's minimise, restore and close as the system commands it sends; the end
// of the session as the messages the system sends. The program's clicks and commands are recorded, never
// made. Prints one line per scenario (ok, FAILED with the failed checks, or SKIPPED with the reason) and
// the time each took.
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
#include "tests/win/send_input.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"

#include "platform/win32/windows_api.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tavrel::conformance {
namespace {

using namespace std::chrono_literals;

// --- what the program hands the system, recorded ----------------------------------------------------

class RecordingPlatform : public win32::WinPlatform {
public:
    RecordingPlatform()
        : WinPlatform(::GetModuleHandleW(nullptr), L"C:\\nonexistent\\shutdown.exe"),
          recorder_(winDesktop(), clock()) {}
    toolkit::Desktop& desktop() override { return recorder_; }
    RecordingDesktop& recorder() { return recorder_; }

private:
    RecordingDesktop recorder_;
};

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
    WinDriver() : app_(platform_), program_(app_), loop_(platform_, app_) {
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
        case Capability::LongTime:
            return {false,
                    "minutes of real time under wine would take the Windows tests past their time limit; "
                    "the simulation plays these in virtual time"};
        case Capability::DragWindow:
            return {false, "the title bar is the window manager's here: a drag moves the window outside the "
                           "program (tavrel_win_modal_loops shows the timers inside the system's own loops)"};
        case Capability::ContextMenu:
            return {false, "held open for minutes: see LongTime (tavrel_win_modal_loops holds it open with "
                           "real input and checks the timers' grid)"};
        case Capability::ForeignFocus:
            return {false,
                    "under wine the F9 poll sees a key sent by SendInput only while a window of this "
                    "process is active, and a window of its own thread shares the program's activation; "
                    "another program's focus with F9 still seen needs input from outside (the "
                    "end-to-end test does that with xdotool)"};
        default:
            return {};
        }
    }
    Ms timingTolerance() const override { return 150ms; }

    void mark() override {
        mark_ = platform_.clock().now();
        passed_ = Ms(0);
    }
    Ms now() override { return since(platform_.clock().now()); }
    // Real actions take real time; it counts toward the time the scenario lets pass, so that times since
    // the mark mean what they mean in virtual time.
    void advance(Ms time) override {
        passed_ += time;
        if (passed_ > now()) {
            pump(passed_ - now());
        }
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
    void openContextMenu(std::string_view, Ms) override {}
    void dragWindow(int, int, Ms) override {}
    void minimiseWindow() override { systemCommand(SC_MINIMIZE); }
    void restoreWindow() override {
        pointAt({}); // the taskbar's button is off the window
        systemCommand(SC_RESTORE);
    }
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
        // Wine reports a key to the program only while one of its own windows has the keyboard focus.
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
    void focusOtherWindow() override {}
    void pointAt(std::string_view control) override {
        // Without a control: the screen's far corner, off the main window and the indicator.
        const POINT corner{::GetSystemMetrics(SM_CXSCREEN) - 3, ::GetSystemMetrics(SM_CYSCREEN) - 3};
        sendMouse(0, control.empty() ? corner : pointOn(control));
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
    toolkit::Instant mark_{};
    Ms passed_{0};
    int taps_ = 0;
};

} // namespace
} // namespace tavrel::conformance

int wmain(int argc, wchar_t** argv) {
    using namespace tavrel::conformance;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        only.push_back(tavrel::win32::narrow(argv[i]));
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
            WinDriver driver;
            outcome = play(scenario, driver);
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
