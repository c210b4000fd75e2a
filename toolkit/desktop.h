#pragma once
// The operating system's services the program calls, one method per call. Each platform implements
// them; the simulation records them with their time.
#include "toolkit/mouse_button.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::toolkit {

using WindowHandle = std::uintptr_t;

// The button flags of a synthesised mouse event; no other flag is ever set.
enum MouseFlags : std::uint32_t {
    MOUSEEVENTF_LEFTDOWN = 0x0002,
    MOUSEEVENTF_LEFTUP = 0x0004,
    MOUSEEVENTF_RIGHTDOWN = 0x0008,
    MOUSEEVENTF_RIGHTUP = 0x0010,
    MOUSEEVENTF_MIDDLEDOWN = 0x0020,
    MOUSEEVENTF_MIDDLEUP = 0x0040,
};

constexpr int VK_F9 = 0x78;
constexpr WindowHandle HWND_TOPMOST = static_cast<WindowHandle>(-1);
constexpr std::uint32_t SWP_NOSIZE = 0x0001;
constexpr std::uint32_t SWP_NOMOVE = 0x0002;
constexpr int SW_SHOWNORMAL = 1;

// The system actions the countdown can start. The program names the action by its fixed command line;
// a platform maps only these three to its own system command and starts nothing else, so no text
// typed by the user can ever reach a command.
enum class SystemAction { Shutdown, Restart, Logoff };

struct SystemCommand {
    SystemAction action;
    std::string_view commandLine; // "shutdown -s -t 00", "shutdown -r -t 00" or "shutdown -l"
};

// One synthesised button event: a button going down or up where the pointer is.
struct ButtonEvent {
    MouseButton button;
    bool pressed;
    bool operator==(const ButtonEvent&) const = default;
};

// The button events a mouse_event's flags stand for, in the order they are carried out: left, right,
// middle, each press before its release. A flag of no button stands for none.
std::vector<ButtonEvent> buttonEvents(std::uint32_t flags);
// The flag of one button event, for a system whose own input speaks in these flags.
std::uint32_t flagOf(ButtonEvent event);

class Desktop {
public:
    virtual ~Desktop() = default;

    // Injects one button event at the current pointer position (the pointer never moves).
    virtual void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                             std::uintptr_t extraInfo) = 0;

    // The key's state as a 16-bit value: bit 15 while down now, bit 0 when pressed since the last query.
    virtual std::int16_t GetAsyncKeyState(int virtualKey) = 0;

    // Places the window above every window that is not topmost.
    virtual void SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                              std::uint32_t flags) = 0;

    // Hands the address to the system's default handler; returns without waiting.
    virtual void ShellExecute(WindowHandle owner, std::string_view operation, std::string_view file,
                              int showCommand) = 0;

    // Starts the system action as a separate process with the given window style, without waiting.
    // Throws Failure when it cannot be started.
    virtual void Shell(const SystemCommand& command, int windowStyle) = 0;

    // Blocks the thread: nothing else runs meanwhile.
    virtual void Sleep(int milliseconds) = 0;

    // The top-level window under the pointer, as the window system stacks the windows: for one of the
    // program's own, the handle its form holds; for anything else (another program's window, the
    // desktop, a place the window system does not tell) a value no form of the program holds, often 0.
    virtual WindowHandle WindowUnderPointer() = 0;
};

// A desktop that synthesises button events one by one: the flags are read here, once, and each event
// comes to button() in its order; the pointer's position and the other arguments play no part.
class ButtonDesktop : public Desktop {
public:
    void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                     std::uintptr_t extraInfo) final;
    // Injects one button event at the current pointer position.
    virtual void button(ButtonEvent event) = 0;
};

} // namespace tavrel::toolkit
