#include "tests/win/win_driver.h"

#include "platform/win32/win_control.h"
#include "platform/win32/win_dpi.h"
#include "platform/win32/win_text.h"
#include "platform/win32/win_window.h"
#include "tests/win/send_input.h"
#include "toolkit/controls.h"

#include <algorithm>
#include <chrono>

namespace tavrel::conformance {

using namespace std::chrono_literals;

namespace {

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

} // namespace

HWND otherProgramsWindow() {
    return ::FindWindowW(L"TavrelClickTarget", L"Click target");
}

WinDriver::WinDriver(wintest::OutsideHand* hand, bool emulated)
    : app_(platform_), program_(app_), loop_(platform_, app_), hand_(hand), emulated_(emulated),
      other_(otherProgramsWindow()) {
    program_.start();
    pump(400ms);
    ::SetForegroundWindow(main());
    pump(200ms);
}

Support WinDriver::supports(Capability capability) const {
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

void WinDriver::mark() {
    mark_ = platform_.clock().now();
    passed_ = Ms(0);
}

bool WinDriver::settle() {
    pump(50ms);
    return true;
}

void WinDriver::click(std::string_view control) {
    clickAt(pointOn(control), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    closeDroppedList(control);
}

void WinDriver::doubleClick(std::string_view control) {
    const POINT at = pointOn(control);
    sendMouse(0, at);
    for (int i = 0; i < 2; ++i) {
        wintest::clickAt(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    }
    pump(250ms);
    closeDroppedList(control);
}

void WinDriver::restoreWindow() {
    pointAt({}); // the taskbar's button is off the window
    systemCommand(SC_RESTORE);
}

void WinDriver::pointAt(std::string_view control) {
    // Without a control: the screen's far corner, off the main window and the indicator.
    const POINT corner{::GetSystemMetrics(SM_CXSCREEN) - 3, ::GetSystemMetrics(SM_CYSCREEN) - 3};
    sendMouse(0, control.empty() ? corner : pointOn(control));
    pump(100ms);
}

void WinDriver::rightClick(std::string_view control) {
    clickAt(pointOn(control), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
}

void WinDriver::middleClick(std::string_view control) {
    clickAt(pointOn(control), MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
}

void WinDriver::wheel(std::string_view control, int notches) {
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

void WinDriver::key(Key key, unsigned modifiers) {
    tapKey(virtualKey(key), 0, modifierKeys(modifiers));
    pump(200ms);
}

void WinDriver::typeOver(std::string_view box, std::string_view text) {
    click(box);
    key(Key::Escape, NoModifier, VK_HOME);
    key(Key::Escape, Shift, VK_END);
    for (char c : text) {
        const SHORT scan = ::VkKeyScanW(static_cast<wchar_t>(c));
        key(Key::Escape, (scan & 0x100) != 0 ? Shift : NoModifier, static_cast<WORD>(scan & 0xFF), 30ms);
    }
    pump(100ms);
}

void WinDriver::pick(std::string_view list, std::string_view item) {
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
    ::SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&box));
    POINT at{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ::ClientToScreen(info.hwndList, &at);
    clickAt(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

void WinDriver::endSession() {
    // As the system ends a session: it asks, then tells.
    if (::SendMessageW(main(), WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF)) != FALSE &&
        !app_.ended()) {
        ::SendMessageW(main(), WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF));
    }
    pump(100ms);
}

void WinDriver::holdF9(Ms held, unsigned modifiers) {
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

std::string WinDriver::text(std::string_view control) {
    if (app_.ended()) {
        return {};
    }
    return win32::windowText(native(control));
}

bool WinDriver::checked(std::string_view control) {
    return ::SendMessageW(native(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string WinDriver::focusedControl() {
    win32::WinWindow* window = platform_.windowOf(main());
    win32::WinControl* peer = window == nullptr ? nullptr : window->controlOf(::GetFocus());
    if (peer == nullptr) {
        // The window is not active: the control that gets the focus when it is.
        const toolkit::Control* focused = program_.frmMain().focused();
        return focused == nullptr ? std::string() : std::string(focused->name());
    }
    return std::string(peer->control().name());
}

WindowState WinDriver::windowState() {
    return ::IsIconic(main()) != FALSE ? WindowState::Minimised : WindowState::Normal;
}

int WinDriver::clientHeightTwips() {
    RECT client{};
    if (::IsIconic(main()) != FALSE) {
        return 0;
    }
    ::GetClientRect(main(), &client);
    return ::MulDiv(client.bottom, 1440, static_cast<int>(win32::dpiOf(main())));
}

bool WinDriver::indicatorVisible() {
    return ::IsWindowVisible(reinterpret_cast<HWND>(program_.frmWorking().hWnd())) != FALSE;
}

bool WinDriver::textFitsItsBox(std::string_view control) {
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

HWND WinDriver::main() {
    return mainHwnd_ != nullptr ? mainHwnd_ : (mainHwnd_ = reinterpret_cast<HWND>(program_.frmMain().hWnd()));
}

HWND WinDriver::native(std::string_view name) {
    return dynamic_cast<win32::WinControl&>(*program_.frmMain().find(name)->peer()).hwnd();
}

POINT WinDriver::pointOn(std::string_view control) {
    HWND window = native(control);
    if (program_.frmMain().find(control)->kind() != toolkit::ControlKind::Frame) {
        return centreOf(window);
    }
    RECT box{};
    ::GetWindowRect(window, &box);
    return POINT{box.left + 4, (box.top + box.bottom) / 2};
}

void WinDriver::pump(Ms time) {
    if (!app_.ended()) {
        loop_.runFor(std::chrono::duration_cast<toolkit::Duration>(time));
    }
}

void WinDriver::clickAt(POINT at, DWORD down, DWORD up) {
    sendMouse(0, at);
    pump(30ms);
    wintest::clickAt(at, down, up);
    pump(250ms);
}

void WinDriver::closeDroppedList(std::string_view control) {
    HWND native = this->native(control);
    if (!app_.ended() && ::SendMessageW(native, CB_GETDROPPEDSTATE, 0, 0) != FALSE) {
        key(Key::Escape, NoModifier);
    }
}

void WinDriver::key(Key, unsigned modifiers, WORD vk, Ms after) {
    tapKey(vk, 0, modifierKeys(modifiers));
    pump(after);
}

WORD WinDriver::virtualKey(Key key) {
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

void WinDriver::systemCommand(WPARAM command) {
    ::PostMessageW(main(), WM_SYSCOMMAND, command, 0);
    pump(400ms);
}

} // namespace tavrel::conformance
