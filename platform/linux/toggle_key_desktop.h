#pragma once
// The chosen desktop services with the start and stop asked over the session bus added to F9: the
// request reads as F9 down for one poll, beside whatever the desktop itself reports of the key.
#include "platform/linux/toggle_requests.h"
#include "toolkit/desktop.h"

#include <memory>

namespace tavrel::linuxqt {

class ToggleKeyDesktop : public toolkit::Desktop {
public:
    // Serves through `chosen` when given, else through `fallback`, which must outlive this one; the
    // requests come from the bus when there is one.
    ToggleKeyDesktop(std::unique_ptr<toolkit::Desktop> chosen, toolkit::Desktop& fallback,
                     std::unique_ptr<ToggleRequests> requests);

    void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                     std::uintptr_t extraInfo) override {
        desktop_.mouse_event(flags, dx, dy, data, extraInfo);
    }
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    void SetWindowPos(toolkit::WindowHandle window, toolkit::WindowHandle insertAfter, int x, int y, int cx,
                      int cy, std::uint32_t flags) override {
        desktop_.SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
    }
    void ShellExecute(toolkit::WindowHandle owner, std::string_view operation, std::string_view file,
                      int showCommand) override {
        desktop_.ShellExecute(owner, operation, file, showCommand);
    }
    void Shell(const toolkit::SystemCommand& command, int windowStyle) override {
        desktop_.Shell(command, windowStyle);
    }
    void Sleep(int milliseconds) override { desktop_.Sleep(milliseconds); }
    toolkit::WindowHandle WindowUnderPointer() override { return desktop_.WindowUnderPointer(); }

private:
    std::unique_ptr<toolkit::Desktop> chosen_;
    toolkit::Desktop& desktop_;
    std::unique_ptr<ToggleRequests> requests_;
};

} // namespace tavrel::linuxqt
