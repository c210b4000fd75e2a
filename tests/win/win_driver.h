#pragma once
// The conformance driver on the Windows toolkit (see win_conformance.cpp): the whole program in this
// process on its Win32 windows, on a clock the test moves forward, driven with real input. Its plain
// actions and observations are in win_driver.cpp; what takes more than this process (time moved, the
// system's loops held open, another program's focus and keys at the X server) in win_driver_outside.cpp.
#include "app/program.h"
#include "platform/win32/win_event_loop.h"
#include "platform/win32/win_platform.h"
#include "tests/conformance/driver.h"
#include "tests/conformance/recording_desktop.h"
#include "tests/win/movable_clock.h"
#include "tests/win/outside_hand.h"
#include "toolkit/application.h"

#include "platform/win32/windows_api.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::conformance {

// What the program hands the system, recorded; its clock, moved.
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
HWND otherProgramsWindow();

class WinDriver : public Driver {
public:
    // hand: the runner's, or null when this run has none; emulated: this program's instructions are
    // emulated, so its times are not the program's.
    WinDriver(wintest::OutsideHand* hand, bool emulated);
    ~WinDriver() override = default;
    WinDriver(const WinDriver&) = delete;
    WinDriver& operator=(const WinDriver&) = delete;

    Support supports(Capability capability) const override;
    // What went wrong in an action (the checks cannot see it), for the scenario's failures.
    const std::vector<std::string>& problems() const { return problems_; }
    Ms timingTolerance() const override { return Ms(150); }
    bool timesAreEmulated() const override { return emulated_; }

    void mark() override;
    Ms now() override { return since(platform_.clock().now()); }
    // Real actions take real time; it counts toward the time the scenario lets pass, so that times since
    // the mark mean what they mean in virtual time. Long stretches move the clock forward.
    void advance(Ms time) override;
    bool settle() override;

    void click(std::string_view control) override;
    void doubleClick(std::string_view control) override;
    void rightClick(std::string_view control) override;
    void middleClick(std::string_view control) override;
    void wheel(std::string_view control, int notches) override;
    void key(Key key, unsigned modifiers) override;
    void tab() override { key(Key::Escape, NoModifier, VK_TAB); }
    void shiftTab() override { key(Key::Escape, Shift, VK_TAB); }
    void typeOver(std::string_view box, std::string_view text) override;
    void pick(std::string_view list, std::string_view item) override;
    void openContextMenu(std::string_view box, Ms openFor) override;
    void dragWindow(int dxPixels, int dyPixels, Ms heldFor) override;
    void minimiseWindow() override { systemCommand(SC_MINIMIZE); }
    void restoreWindow() override;
    void closeWindow() override { systemCommand(SC_CLOSE); }
    void endSession() override;
    void holdF9(Ms held, unsigned modifiers) override;
    void focusOtherWindow() override;
    void pointAt(std::string_view control) override;

    std::string text(std::string_view control) override;
    bool checked(std::string_view control) override;
    bool enabled(std::string_view control) override { return ::IsWindowEnabled(native(control)) != FALSE; }
    bool visible(std::string_view control) override { return ::IsWindowVisible(native(control)) != FALSE; }
    std::string focusedControl() override;
    bool holdsKeyboardFocus() override { return ::GetForegroundWindow() == main(); }
    WindowState windowState() override;
    int clientHeightTwips() override;
    bool indicatorVisible() override;
    bool textFitsItsBox(std::string_view control) override;
    bool ended() override { return app_.ended(); }
    std::vector<ButtonEvent> buttonEvents() override { return platform_.recorder().buttonEventsSince(mark_); }
    std::vector<Command> commands() override { return platform_.recorder().commandsSince(mark_); }

private:
    HWND main();
    HWND native(std::string_view name);
    // Where the user clicks a control: its middle, or for a frame a spot of its own left of its controls.
    POINT pointOn(std::string_view control);
    Ms since(toolkit::Instant at) const { return std::chrono::duration_cast<Ms>(at - mark_); }
    void pump(Ms time);
    // The loop turns until the condition holds, for a real time at most.
    void pumpUntil(const std::function<bool()>& done, Ms limit = std::chrono::seconds(120));
    static bool waitFor(const std::function<bool()>& done, DWORD limitMs);
    // A request to the runner's hand, made from a thread of the test's own while the program's loop turns
    // (what the hand does at the X server comes back to this thread as messages).
    void byHand(const std::string& request);
    // F9 pressed at the X server while another program has the keyboard: the key goes to that program's
    // window, and the poll reads it from the desktop's key state. xdotool releases it on time.
    void holdF9Outside(Ms held, unsigned modifiers);
    void clickAt(POINT at, DWORD down, DWORD up);
    // A click on a closed list drops it; the user closes it again without picking.
    void closeDroppedList(std::string_view control);
    void key(Key, unsigned modifiers, WORD vk, Ms after = Ms(150));
    static WORD virtualKey(Key key);
    void systemCommand(WPARAM command);
    RecordingPlatform platform_;
    toolkit::Application app_;
    app::Program program_;
    win32::WinEventLoop loop_;
    HWND mainHwnd_ = nullptr;
    wintest::OutsideHand* hand_;
    bool emulated_;
    HWND other_;
    std::vector<std::string> problems_;
    toolkit::Instant mark_{};
    Ms passed_{0};
    int taps_ = 0;
};

} // namespace tavrel::conformance
