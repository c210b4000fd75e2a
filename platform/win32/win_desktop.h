#pragma once
// The operating system's services on Windows, one method per call the program makes.
//
// The system action runs a program given by its full path, never a bare name that the search path or
// the current folder could supply; the real program passes the system folder's shutdown.exe, and a test
// passes a harmless stand-in.
#include "toolkit/desktop.h"

#include "platform/win32/windows_api.h"

#include <string>

namespace tavrel::win32 {

class WinDesktop : public toolkit::Desktop {
public:
    explicit WinDesktop(std::wstring shutdownProgram) : shutdownProgram_(std::move(shutdownProgram)) {}

    void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                     std::uintptr_t extraInfo) override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    void SetWindowPos(toolkit::WindowHandle window, toolkit::WindowHandle insertAfter, int x, int y, int cx,
                      int cy, std::uint32_t flags) override;
    void ShellExecute(toolkit::WindowHandle owner, std::string_view operation, std::string_view file,
                      int showCommand) override;
    void Shell(const toolkit::SystemCommand& command, int windowStyle) override;
    void Sleep(int milliseconds) override;
    toolkit::WindowHandle WindowUnderPointer() override;

    const std::wstring& shutdownProgram() const { return shutdownProgram_; }

private:
    std::wstring shutdownProgram_;
};

// The system folder's shutdown.exe, by its full path.
std::wstring systemShutdownProgram();

// The arguments of the system command for the action: what follows "shutdown" in its fixed command line.
// A command line that is not the action's own is refused with a Failure, so nothing else can be started.
std::wstring shutdownArguments(const toolkit::SystemCommand& command);

// The show command of a process started with the given window style (0 hidden, 1 normal with focus,
// 2 minimised with focus, 3 maximised, 4 normal without focus, 6 minimised without focus).
WORD showCommandForWindowStyle(int windowStyle);

} // namespace tavrel::win32
