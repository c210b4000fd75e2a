#include "platform/linux/x11/x11_desktop.h"

#include "platform/linux/x11/process_launcher.h"
#include "toolkit/failure.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <chrono>
#include <cstdio>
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
    const WindowHandle own = windows_.windowWithPointer();
    // Only a click tick asks, and it clicks nothing while the pointer is on the main window: the user
    // learns why a run seems to stand still.
    const bool onMain = own != 0 && windows_.isMainWindow(own);
    if (onMain && !onMainWindow_) {
        std::fputs(
            "tavrel: a click was held back: the pointer is on Tavrel's own window (on a Wayland session, "
            "where XWayland last saw it); the clicks go on once it leaves the window\n",
            stderr);
    }
    onMainWindow_ = onMain;
    return own;
}

void X11Desktop::Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace tavrel::linuxqt
