#include "platform/win32/win_desktop.h"

#include "platform/win32/win_handles.h"
#include "platform/win32/win_text.h"
#include "toolkit/failure.h"

#include "platform/win32/windows_api.h"

#include <shellapi.h>
// The desktop's method keeps the program's name; the macro would rename it.
#undef ShellExecute

#include <array>

namespace tavrel::win32 {
namespace {

struct ActionCommand {
    toolkit::SystemAction action;
    std::string_view commandLine;
    const wchar_t* arguments;
};

constexpr std::array<ActionCommand, 3> actionCommands{{
    {toolkit::SystemAction::Shutdown, "shutdown -s -t 00", L"-s -t 00"},
    {toolkit::SystemAction::Restart, "shutdown -r -t 00", L"-r -t 00"},
    {toolkit::SystemAction::Logoff, "shutdown -l", L"-l"},
}};

HWND toHwnd(toolkit::WindowHandle handle) {
    return reinterpret_cast<HWND>(handle);
}

} // namespace

void WinDesktop::mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                             std::uintptr_t extraInfo) {
    // The same event mouse_event would inject: the button flags as given and nothing else, so the press
    // lands where the pointer is.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>(dx);
    input.mi.dy = static_cast<LONG>(dy);
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    input.mi.dwExtraInfo = extraInfo;
    ::SendInput(1, &input, sizeof input);
}

std::int16_t WinDesktop::GetAsyncKeyState(int virtualKey) {
    return static_cast<std::int16_t>(::GetAsyncKeyState(virtualKey));
}

void WinDesktop::SetWindowPos(toolkit::WindowHandle window, toolkit::WindowHandle insertAfter, int x, int y,
                              int cx, int cy, std::uint32_t flags) {
    ::SetWindowPos(toHwnd(window), toHwnd(insertAfter), x, y, cx, cy, flags);
}

void WinDesktop::ShellExecute(toolkit::WindowHandle owner, std::string_view operation, std::string_view file,
                              int showCommand) {
    const std::wstring wideOperation = widen(operation);
    const std::wstring wideFile = widen(file);
    ::ShellExecuteW(toHwnd(owner), wideOperation.c_str(), wideFile.c_str(), nullptr, nullptr, showCommand);
}

std::wstring shutdownArguments(const toolkit::SystemCommand& command) {
    for (const ActionCommand& known : actionCommands) {
        if (known.action == command.action && known.commandLine == command.commandLine) {
            return known.arguments;
        }
    }
    throw toolkit::Failure("not a system command of this program");
}

WORD showCommandForWindowStyle(int windowStyle) {
    switch (windowStyle) {
    case 0:
        return SW_HIDE;
    case 1:
        return SW_SHOWNORMAL;
    case 2:
        return SW_SHOWMINIMIZED;
    case 3:
        return SW_SHOWMAXIMIZED;
    case 4:
        return SW_SHOWNOACTIVATE;
    case 6:
        return SW_SHOWMINNOACTIVE;
    default:
        throw toolkit::Failure("invalid window style");
    }
}

void WinDesktop::Shell(const toolkit::SystemCommand& command, int windowStyle) {
    // The program by its full path, quoted, then the fixed arguments; no shell reads this line.
    std::wstring commandLine = L"\"" + shutdownProgram_ + L"\" " + shutdownArguments(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showCommandForWindowStyle(windowStyle);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(shutdownProgram_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        throw toolkit::Failure("the system command cannot be started");
    }
    // Not waited for: the handles go at once and the process runs on its own.
    UniqueHandle processHandle(process.hProcess);
    UniqueHandle threadHandle(process.hThread);
}

void WinDesktop::Sleep(int milliseconds) {
    ::Sleep(static_cast<DWORD>(milliseconds > 0 ? milliseconds : 0));
}

toolkit::WindowHandle WinDesktop::WindowUnderPointer() {
    POINT at{};
    if (!::GetCursorPos(&at)) {
        return 0; // no pointer to tell of (a locked workstation, another desktop)
    }
    // The control under the pointer belongs to a top-level window: that one is the program's own or not.
    const HWND under = ::WindowFromPoint(at);
    return under == nullptr ? 0 : reinterpret_cast<toolkit::WindowHandle>(::GetAncestor(under, GA_ROOT));
}

std::wstring systemShutdownProgram() {
    std::array<wchar_t, MAX_PATH> folder{};
    const UINT length = ::GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0 || length >= folder.size()) {
        // No system folder: a path that cannot exist, so the action fails rather than searching for it.
        return L"\\\\?\\unavailable\\shutdown.exe";
    }
    return std::wstring(folder.data(), length) + L"\\shutdown.exe";
}

} // namespace tavrel::win32
