// tavrel_win_wiring_test STANDIN: the Windows toolkit's wiring inside one process, under wine. The real
// program runs on the native platform; the test acts as the user through native messages (clicks and
// keys posted to the controls, edits of a box's text, the window's own buttons) and reads back both the
// native controls and the toolkit. The countdown's system command is checked with STANDIN, a harmless
// program that only writes its command line, never with the system's shutdown.
#include "app/program.h"
#include "platform/win32/win_control.h"
#include "platform/win32/win_desktop.h"
#include "platform/win32/win_dpi.h"
#include "platform/win32/win_event_loop.h"
#include "platform/win32/win_platform.h"
#include "platform/win32/win_text.h"
#include "tests/win/check.h"
#include "toolkit/application.h"
#include "toolkit/failure.h"
#include "ui/forms.h"

#include "platform/win32/windows_api.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <sstream>

namespace {

using namespace tavrel;
using toolkit::ControlKind;

struct Fixture {
    explicit Fixture(const std::wstring& standin)
        : platform(::GetModuleHandleW(nullptr), standin), app(platform), program(app), loop(platform, app) {
        program.start();
        pump(300);
    }
    void pump(int ms) { loop.runFor(toolkit::milliseconds(ms)); }
    HWND native(std::string_view name) {
        return dynamic_cast<win32::WinControl&>(*program.frmMain().find(name)->peer()).hwnd();
    }
    HWND mainWindow() { return reinterpret_cast<HWND>(program.frmMain().hWnd()); }
    HWND indicator() { return reinterpret_cast<HWND>(program.frmWorking().hWnd()); }
    // A click of the left button in the middle of the control, as the system posts it.
    void click(std::string_view name) {
        HWND control = native(name);
        RECT box{};
        ::GetClientRect(control, &box);
        const LPARAM at = MAKELPARAM(box.right / 2, box.bottom / 2);
        ::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageW(control, WM_LBUTTONUP, 0, at);
        pump(150);
    }
    void key(std::string_view name, WPARAM virtualKey) {
        ::PostMessageW(native(name), WM_KEYDOWN, virtualKey, 1);
        ::PostMessageW(native(name), WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001U));
        pump(150);
    }
    // The user's own edit of a box's text (as typing or pasting leaves it).
    void edit(std::string_view name, const wchar_t* text) {
        ::SetWindowTextW(native(name), text);
        pump(50);
    }
    std::string focusedName() {
        const toolkit::Control* focused = program.frmMain().focused();
        return focused == nullptr ? std::string() : std::string(focused->name());
    }
    template <typename T> T& control(std::string_view name) { return program.frmMain().control<T>(name); }

    win32::WinPlatform platform;
    toolkit::Application app;
    app::Program program;
    win32::WinEventLoop loop;
};

std::string readFile(const std::wstring& path) {
    std::ifstream in(win32::narrow(path));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void windowsAsDesigned(wintest::Checks& t, Fixture& f) {
    HWND main = f.mainWindow();
    const UINT dpi = win32::dpiOf(main);
    t.equal(win32::windowText(main), std::string("Tavrel"), "main window caption");
    const auto style = static_cast<DWORD>(::GetWindowLongW(main, GWL_STYLE));
    t.check((style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)) ==
                (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
            "main window has a title bar, a system menu and a minimise button");
    t.check((style & (WS_MAXIMIZEBOX | WS_THICKFRAME)) == 0, "main window cannot be maximised or resized");
    t.check(::GetMenu(main) == nullptr, "no menu bar: the only top-level menu entry is hidden");
    t.check(::SendMessageW(main, WM_GETICON, ICON_BIG, 0) != 0 &&
                ::SendMessageW(main, WM_GETICON, ICON_SMALL, 0) != 0,
            "the window has the program's icon, large and small");
    RECT client{};
    ::GetClientRect(main, &client);
    t.equal(static_cast<int>(client.right), win32::twipsToPixels(5565, dpi), "client width is 5565 twips");
    t.equal(static_cast<int>(client.bottom), win32::twipsToPixels(2415, dpi),
            "collapsed client height 2415 twips");
    t.check(::IsWindowVisible(main) != FALSE, "main window shows");

    HWND indicator = f.indicator();
    const auto exStyle = static_cast<DWORD>(::GetWindowLongW(indicator, GWL_EXSTYLE));
    t.check((static_cast<DWORD>(::GetWindowLongW(indicator, GWL_STYLE)) & WS_POPUP) != 0,
            "indicator is a borderless pop-up");
    t.check((exStyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) ==
                (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE),
            "indicator is topmost, without taskbar button, never activated");
    t.check(::IsWindowVisible(indicator) == FALSE, "indicator loaded and hidden at start");
    RECT box{};
    ::GetWindowRect(indicator, &box);
    const int side = win32::twipsToPixels(300, win32::dpiOf(indicator));
    t.check(box.left == 0 && box.top == 0 && box.right == side && box.bottom == side,
            "indicator 300 twips at (0, 0)");
    t.check((::GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "main window made topmost at start");
}

void controlsAsDesigned(wintest::Checks& t, Fixture& f) {
    struct Expect {
        ControlKind kind;
        const wchar_t* className;
    };
    const Expect classes[] = {{ControlKind::Label, L"Static"},        {ControlKind::TextBox, L"Edit"},
                              {ControlKind::ComboBox, L"ComboBox"},   {ControlKind::CommandButton, L"Button"},
                              {ControlKind::OptionButton, L"Button"}, {ControlKind::CheckBox, L"Button"},
                              {ControlKind::Frame, L"TavrelFrame"}};
    int checked = 0;
    for (const auto& control : f.program.frmMain().controls()) {
        for (const Expect& expect : classes) {
            if (control->kind() != expect.kind) {
                continue;
            }
            HWND native = f.native(control->name());
            wchar_t className[64]{};
            ::GetClassNameW(native, className, 64);
            const std::string name(control->name());
            t.check(_wcsicmp(className, expect.className) == 0,
                    name + " is a native " + win32::narrow(expect.className), win32::narrow(className));
            if (control->kind() != ControlKind::ComboBox && control->kind() != ControlKind::TextBox) {
                t.equal(win32::windowText(native), std::string(control->row().caption),
                        name + " shows its caption");
            }
            ++checked;
        }
    }
    t.equal(checked, 39, "every control of the window has its native control");
    t.equal(win32::windowText(f.native("Text2")), std::string("1"), "the Normal preset filled Text2");
    t.equal(static_cast<int>(::SendMessageW(f.native("Combo3"), CB_GETCURSEL, 0, 0)), 2,
            "Combo3 shows Normal");
    t.equal(static_cast<int>(::SendMessageW(f.native("Check1"), BM_GETCHECK, 0, 0)), BST_CHECKED,
            "Check1 ticked");
    t.check(::IsWindowVisible(f.native("Label21")) == FALSE, "Label21 hidden at start");
    t.equal(f.focusedName(), std::string("Text1"), "the window opens with the focus in Text1");
    const auto buttonStyle = static_cast<DWORD>(::GetWindowLongW(f.native("cmdStart"), GWL_STYLE));
    t.check((buttonStyle & BS_TYPEMASK) == BS_PUSHBUTTON, "cmdStart is not a default button");
    // An auto-size label takes the width of its text.
    HWND label6 = f.native("Label6");
    RECT labelBox{};
    ::GetClientRect(label6, &labelBox);
    t.check(labelBox.right > 10 && labelBox.right < win32::twipsToPixels(1000, win32::dpiOf(label6)),
            "Label6 is as wide as its text");
}

void editsAndPicks(wintest::Checks& t, Fixture& f) {
    auto& text4 = f.control<toolkit::TextBox>("Text4");
    int changes = 0;
    auto wired = text4.onChange;
    text4.onChange = [&] {
        ++changes;
        wired();
    };
    f.app.dispatch([&] { text4.setText("12"); });
    f.pump(50);
    t.equal(changes, 1, "a text the program sets raises Change once, not again from the native box");
    t.equal(win32::windowText(f.native("Text4")), std::string("12"), "the box shows the program's text");
    f.edit("Text4", L"123");
    t.equal(changes, 2, "the user's edit raises one Change");
    t.equal(text4.Text(), std::string("123"), "the toolkit has the user's text");
    t.check(f.control<toolkit::OptionButton>("Option2").Value(), "a limit edit selects Stop after");
    t.equal(static_cast<int>(::SendMessageW(f.native("Option2"), BM_GETCHECK, 0, 0)), BST_CHECKED,
            "Option2 shows selected");
    t.equal(static_cast<int>(::SendMessageW(f.native("Option1"), BM_GETCHECK, 0, 0)), BST_UNCHECKED,
            "Option1 shows cleared");

    f.click("Option1");
    t.check(f.control<toolkit::OptionButton>("Option1").Value(), "a click selects Option1");
    t.check(!f.control<toolkit::OptionButton>("Option2").Value(), "and clears Option2");

    auto& combo3 = f.control<toolkit::ComboBox>("Combo3");
    int picks = 0;
    auto wiredPick = combo3.onClick;
    combo3.onClick = [&] {
        ++picks;
        wiredPick();
    };
    f.key("Combo3", VK_END);
    t.equal(combo3.ListIndex(), 4, "End in the closed list picks Very Fast");
    t.equal(picks, 1, "one Click for the pick");
    t.equal(win32::windowText(f.native("Text3")), std::string("1"), "the Very Fast preset filled Text3");
    t.equal(f.focusedName(), std::string("Combo3"), "the list took the focus");
}

void validateKeepsFocus(wintest::Checks& t, Fixture& f) {
    f.click("Text1");
    t.equal(f.focusedName(), std::string("Text1"), "a click into Text1 moves the focus there");
    f.edit("Text1", L"abc");
    f.click("Text2");
    t.equal(f.focusedName(), std::string("Text1"), "a click into Text2 is refused while Text1 does not read");
    f.edit("Text1", L"00");
    f.click("Text2");
    t.equal(f.focusedName(), std::string("Text2"), "once Text1 reads, the click moves the focus");
}

void moreAndLess(wintest::Checks& t, Fixture& f) {
    HWND main = f.mainWindow();
    const UINT dpi = win32::dpiOf(main);
    RECT before{};
    ::GetWindowRect(main, &before);
    f.click("Label3");
    RECT client{};
    ::GetClientRect(main, &client);
    t.equal(static_cast<int>(client.bottom), win32::twipsToPixels(7035, dpi),
            "more: client height 7035 twips");
    t.equal(win32::windowText(f.native("Label3")), std::string("less"), "Label3 reads less");
    RECT after{};
    ::GetWindowRect(main, &after);
    t.check(after.left == before.left && after.top == before.top && after.right == before.right,
            "only the height changes");
    f.click("Label3");
    ::GetClientRect(main, &client);
    t.equal(static_cast<int>(client.bottom), win32::twipsToPixels(2415, dpi),
            "less: client height 2415 twips");
}

int fontHeight(HWND control) {
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
}

// At 150 %: the DPI the system tells a per-monitor aware window when it moves to such a monitor or the
// user changes the scale. Told in process, so the program's scaling is checked whatever DPI the system
// gives it (Debian 13's 32-bit wine gives its processes 96 whatever the prefix says).
void atOneHundredFiftyPercent(wintest::Checks& t, Fixture& f) {
    HWND main = f.mainWindow();
    const UINT before = win32::dpiOf(main);
    const int fontBefore = fontHeight(f.native("Text1"));
    const auto tell = [&](UINT dpi) {
        RECT suggested{};
        ::GetWindowRect(main, &suggested);
        ::SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        f.pump(100);
    };
    tell(144);
    RECT client{};
    ::GetClientRect(main, &client);
    t.check(client.right == win32::twipsToPixels(5565, 144) &&
                client.bottom == win32::twipsToPixels(2415, 144),
            "at 150 %: client 5565 x 2415 twips in pixels at 144 dpi",
            std::to_string(client.right) + " x " + std::to_string(client.bottom));
    RECT combo{};
    ::GetWindowRect(f.native("Combo3"), &combo);
    const int wanted = win32::twipsToPixels(f.program.frmMain().find("Combo3")->row().width, 144);
    t.equal(static_cast<int>(combo.right - combo.left), wanted,
            "at 150 %: the preset list's width in pixels");
    const int font = fontHeight(f.native("Text1"));
    t.check(std::abs(font - ::MulDiv(fontBefore, 144, static_cast<int>(before))) <= 1,
            "at 150 %: the boxes' font one and a half times as high",
            std::to_string(fontBefore) + " -> " + std::to_string(font));
    f.click("Label3");
    ::GetClientRect(main, &client);
    t.equal(static_cast<int>(client.bottom), win32::twipsToPixels(7035, 144),
            "at 150 %: more, client height 7035 twips");
    f.click("Label3");
    tell(before);
    ::GetClientRect(main, &client);
    t.check(client.right == win32::twipsToPixels(5565, before) &&
                client.bottom == win32::twipsToPixels(2415, before) &&
                fontHeight(f.native("Text1")) == fontBefore,
            "back at the system's DPI: the sizes and the font as before");
}

void userMinimises(wintest::Checks& t, Fixture& f) {
    HWND main = f.mainWindow();
    ::ShowWindow(main, SW_MINIMIZE);
    f.pump(100);
    t.check(f.program.frmMain().windowState() == toolkit::WindowState::Minimized,
            "the user's minimise reaches the form");
    ::ShowWindow(main, SW_RESTORE);
    f.pump(100);
    t.check(f.program.frmMain().windowState() == toolkit::WindowState::Normal,
            "the user's restore reaches the form");
    f.app.dispatch([&] { f.program.frmMain().setWindowState(toolkit::WindowState::Minimized); });
    f.pump(100);
    t.check(::IsIconic(main) != FALSE, "the program's minimise shows");
    f.app.dispatch([&] { f.program.frmMain().setWindowState(toolkit::WindowState::Normal); });
    f.pump(100);
    t.check(::IsIconic(main) == FALSE, "the program's restore shows");
}

void systemCommands(wintest::Checks& t, const std::wstring& standin, const std::wstring& marker) {
    ::DeleteFileW(marker.c_str());
    ::SetEnvironmentVariableW(L"TAVREL_STANDIN_MARKER", marker.c_str());
    win32::WinDesktop desktop(standin);
    const toolkit::SystemCommand commands[] = {{toolkit::SystemAction::Shutdown, "shutdown -s -t 00"},
                                               {toolkit::SystemAction::Restart, "shutdown -r -t 00"},
                                               {toolkit::SystemAction::Logoff, "shutdown -l"}};
    for (const auto& command : commands) {
        desktop.Shell(command, 2);
    }
    std::string written;
    for (int waited = 0; waited < 5000; waited += 50) {
        written = readFile(marker);
        if (std::count(written.begin(), written.end(), '\n') >= 3) {
            break;
        }
        ::Sleep(50);
    }
    for (const char* expected : {"-s -t 00|show=2", "-r -t 00|show=2", "-l|show=2"}) {
        t.check(written.find(expected) != std::string::npos,
                std::string("the stand-in ran with ") + expected + " (minimised with focus)", written);
    }
    bool failed = false;
    try {
        win32::WinDesktop missing(L"C:\\no such folder\\shutdown.exe");
        missing.Shell(commands[0], 2);
    } catch (const toolkit::Failure&) {
        failed = true;
    }
    t.check(failed, "a command that cannot be started is a Failure");
    failed = false;
    try {
        desktop.Shell({toolkit::SystemAction::Logoff, "shutdown -s -t 00"}, 2);
    } catch (const toolkit::Failure&) {
        failed = true;
    }
    t.check(failed, "a command line that is not the action's own is refused");
    const std::wstring system = win32::systemShutdownProgram();
    t.check(system.size() > 3 && system[1] == L':' && system.ends_with(L"\\shutdown.exe"),
            "the system command is the system folder's shutdown.exe by full path", win32::narrow(system));
}

void closing(wintest::Checks& t, Fixture& f) {
    f.app.dispatch([&] { f.program.frmWorking().Show(); });
    ::PostMessageW(f.mainWindow(), WM_CLOSE, 0, 0);
    f.pump(300);
    t.check(f.app.ended(), "closing the main window ends the program");
    t.check(::IsWindowVisible(f.indicator()) == FALSE, "the indicator is hidden at the end");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavrel_win_wiring_test STANDIN MARKER\n");
        return 2;
    }
    const std::wstring standin = argv[1];
    const std::wstring marker = argv[2];
    wintest::Checks t;
    {
        Fixture f(standin);
        t.check(f.platform.winDesktop().shutdownProgram() == standin,
                "the platform starts the program it was given");
        windowsAsDesigned(t, f);
        controlsAsDesigned(t, f);
        editsAndPicks(t, f);
        validateKeepsFocus(t, f);
        moreAndLess(t, f);
        atOneHundredFiftyPercent(t, f);
        userMinimises(t, f);
        closing(t, f);
    }
    systemCommands(t, standin, marker);
    return t.finish("win wiring");
}
