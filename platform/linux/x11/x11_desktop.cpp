#include "platform/linux/x11/x11_desktop.h"

#include "platform/linux/x11/process_launcher.h"
#include "platform/linux/x11/x_errors_dropped.h"
#include "toolkit/failure.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace tavrel::linuxqt {
namespace {

using namespace tavrel::toolkit;

// X's numbering of the buttons.
unsigned xButton(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return 1;
    case MouseButton::Middle:
        return 2;
    case MouseButton::Right:
        return 3;
    }
    return 1;
}

// logind takes the empty session name as the caller's own session; a session id in the environment
// names it exactly.
std::string callersSession() {
    const char* id = std::getenv("XDG_SESSION_ID");
    return id != nullptr ? std::string(id) : std::string();
}

} // namespace

X11Desktop::X11Desktop(_XDisplay& display, ProgramWindows& windows, ClickTimes& times,
                       SystemPrograms programs)
    : display_(display), windows_(windows), times_(times), programs_(std::move(programs)),
      f9Keycode_(XKeysymToKeycode(&display, XK_F9)) {}

void X11Desktop::button(ButtonEvent event) {
    const ClickTimes::Event timed = times_.made(event, ClickWay::X11);
    // A button event alone: the pointer never moves.
    XTestFakeButtonEvent(&display_, xButton(event.button), event.pressed ? True : False, CurrentTime);
    XFlush(&display_);
    times_.leftNow(timed, ClickWay::X11);
}

std::int16_t X11Desktop::GetAsyncKeyState(int virtualKey) {
    if (virtualKey != VK_F9 || f9Keycode_ == 0) {
        return 0;
    }
    // The key map is only read: the key is neither grabbed nor taken from the window that has the focus.
    std::array<char, 32> keys{};
    XQueryKeymap(&display_, keys.data());
    const auto byte = static_cast<unsigned char>(keys[f9Keycode_ / 8]);
    const bool down = (byte & (1U << (f9Keycode_ % 8))) != 0;
    return down ? static_cast<std::int16_t>(0x8000) : std::int16_t{0};
}

void X11Desktop::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int /*x*/, int /*y*/, int /*cx*/,
                              int /*cy*/, std::uint32_t /*flags*/) {
    if (insertAfter == HWND_TOPMOST) {
        windows_.keepAbove(window);
    }
}

void X11Desktop::ShellExecute(WindowHandle /*owner*/, std::string_view operation, std::string_view file,
                              int /*showCommand*/) {
    if (operation != "open") {
        return;
    }
    try {
        startDetached(programs_.urlOpener, {std::string(file)});
    } catch (const Failure&) {
        // An address that cannot be handed over goes unreported, as the caller expects.
    }
}

void X11Desktop::Shell(const SystemCommand& command, int /*windowStyle*/) {
    // Only the three system actions are mapped; the command line itself is never run.
    switch (command.action) {
    case SystemAction::Shutdown:
        startDetached(programs_.systemctl, {"poweroff"});
        break;
    case SystemAction::Restart:
        startDetached(programs_.systemctl, {"reboot"});
        break;
    case SystemAction::Logoff:
        startDetached(programs_.loginctl, {"terminate-session", callersSession()});
        break;
    }
}

WindowHandle X11Desktop::WindowUnderPointer() {
    // The windows under the pointer from the root down, as the server stacks them: a window manager's
    // frame, then the program's window inside it. XWayland names none while the pointer is over a
    // native Wayland window.
    constexpr int deepest = 16;
    const ErrorsDropped dropped(display_); // a window on the way may go meanwhile
    Window at = DefaultRootWindow(&display_);
    for (int depth = 0; depth < deepest; ++depth) {
        Window root = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned buttons = 0;
        if (XQueryPointer(&display_, at, &root, &child, &rootX, &rootY, &x, &y, &buttons) == False ||
            child == None) {
            return 0; // on another screen, or no window of the program's on the way down
        }
        if (const WindowHandle own = windows_.windowOf(child); own != 0) {
            return own;
        }
        at = child;
    }
    return 0;
}

void X11Desktop::Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace tavrel::linuxqt
