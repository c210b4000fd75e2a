// The pointer's messages, taken from the queue by the message loop before any control sees them: each
// button press and release and each wheel turn goes to the form's PointerInput with the control under
// the pointer, and reaches the native control only when the toolkit lets it through.
#include "platform/win32/win_window.h"

#include <optional>

namespace tavrel::win32 {
namespace {

using toolkit::MouseButton;

struct ButtonMessage {
    MouseButton button;
    bool press;
    bool secondOfDouble; // the system's double-click message stands for the second press
};

std::optional<ButtonMessage> buttonMessage(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
        return ButtonMessage{MouseButton::Left, true, false};
    case WM_LBUTTONDBLCLK:
        return ButtonMessage{MouseButton::Left, true, true};
    case WM_LBUTTONUP:
        return ButtonMessage{MouseButton::Left, false, false};
    case WM_RBUTTONDOWN:
        return ButtonMessage{MouseButton::Right, true, false};
    case WM_RBUTTONDBLCLK:
        return ButtonMessage{MouseButton::Right, true, true};
    case WM_RBUTTONUP:
        return ButtonMessage{MouseButton::Right, false, false};
    case WM_MBUTTONDOWN:
        return ButtonMessage{MouseButton::Middle, true, false};
    case WM_MBUTTONDBLCLK:
        return ButtonMessage{MouseButton::Middle, true, true};
    case WM_MBUTTONUP:
        return ButtonMessage{MouseButton::Middle, false, false};
    default:
        return std::nullopt;
    }
}

} // namespace

toolkit::Control* WinWindow::controlUnder(HWND native) const {
    const WinControl* peer = controlOf(native);
    return peer == nullptr ? nullptr : &peer->control();
}

bool WinWindow::pointerMessage(const MSG& message) {
    toolkit::PointerInput& pointer = form_.pointer();
    if (message.message == WM_MOUSEWHEEL) {
        // A list's open drop-down scrolls itself.
        if (const WinControl* target = controlOf(message.hwnd); target != nullptr && target->popupOpen()) {
            return false;
        }
        // The system sends the wheel to the window with the focus; the toolkit wants the control under
        // the pointer.
        pointer.wheel(controlUnder(::WindowFromPoint(message.pt)), GET_WHEEL_DELTA_WPARAM(message.wParam));
        return true;
    }
    const std::optional<ButtonMessage> button = buttonMessage(message.message);
    if (!button) {
        return false;
    }
    toolkit::Control* under = controlUnder(message.hwnd);
    const bool reachesControl = button->press ? pointer.press(under, button->button, button->secondOfDouble)
                                              : pointer.release(under, button->button);
    return !reachesControl;
}

} // namespace tavrel::win32
