// The window's messages: the user's actions on the window, the notifications of its controls, and the
// keyboard and mouse input the message loop hands over before the controls see it.
#include "platform/win32/win_window.h"
#include "toolkit/application.h"

namespace tavrel::win32 {
namespace {

bool keyDown(int virtualKey) {
    return (::GetKeyState(virtualKey) & 0x8000) != 0;
}

} // namespace

LRESULT CALLBACK WinWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        auto* window = static_cast<WinWindow*>(create->lpCreateParams);
        window->hwnd_.reset(hwnd); // the handle is known from the first message on
    }
    auto* window = reinterpret_cast<WinWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window == nullptr) {
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return window->handleMessage(message, wParam, lParam);
}

std::optional<LRESULT> WinWindow::fromChild(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (lParam != 0) {
            if (WinControl* peer = controlOf(reinterpret_cast<HWND>(lParam))) {
                peer->onCommand(HIWORD(wParam));
            }
        }
        // Menu entries have no handlers: choosing one does nothing.
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (WinControl* peer = controlOf(reinterpret_cast<HWND>(lParam))) {
            if (HBRUSH brush = peer->onCtlColor(reinterpret_cast<HDC>(wParam))) {
                return reinterpret_cast<LRESULT>(brush);
            }
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

LRESULT WinWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = hwnd_.get();
    if (auto handled = fromChild(message, wParam, lParam)) {
        return *handled;
    }
    switch (message) {
    case WM_CLOSE:
        // The close box, the system menu, Alt+F4 and the task list: the toolkit decides; the window is not
        // destroyed here but when its form goes.
        form_.userClose();
        return 0;
    case WM_QUERYENDSESSION:
        form_.userClose();
        return TRUE;
    case WM_ENDSESSION:
        if (wParam != 0) {
            form_.userClose();
        }
        return 0;
    case WM_SIZE:
        // Only the user's own minimising and restoring; a size the program set is no news to it.
        if (programChanges_ == 0) {
            if (wParam == SIZE_MINIMIZED && form_.windowState() != toolkit::WindowState::Minimized) {
                state_ = toolkit::WindowState::Minimized;
                form_.userSetWindowState(state_);
            } else if (wParam == SIZE_RESTORED && form_.windowState() == toolkit::WindowState::Minimized) {
                state_ = toolkit::WindowState::Normal;
                form_.userSetWindowState(state_);
            }
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
            restoreFocus();
            return 0;
        }
        break;
    case WM_SETFOCUS:
        restoreFocus();
        return 0;
    case WM_ERASEBKGND: {
        RECT client{};
        ::GetClientRect(hwnd, &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, backBrush_.get());
        return 1;
    }
    case WM_PAINT:
        paint();
        return 0;
    case WM_DPICHANGED:
        changeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void WinWindow::restoreFocus() {
    // The window gets the focus back: it goes to the control the toolkit holds it in.
    const toolkit::Control* focused = form_.focused();
    auto* peer = focused == nullptr ? nullptr : dynamic_cast<WinControl*>(focused->peer());
    if (peer != nullptr && ::IsWindowEnabled(peer->hwnd()) && ::IsWindowVisible(peer->hwnd())) {
        peer->takeFocus();
    }
}

bool WinWindow::preTranslate(const MSG& message) {
    switch (message.message) {
    case WM_KEYDOWN:
        if (message.wParam == VK_TAB && !keyDown(VK_CONTROL)) {
            tab(!keyDown(VK_SHIFT));
            return true;
        }
        return false;
    default:
        return pointerMessage(message);
    }
}

void WinWindow::tab(bool forward) {
    form_.userTab(forward);
    // The keyboard is in use: focus rectangles show from now on, as in a dialog.
    ::SendMessageW(hwnd_.get(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // A box reached with Tab has its whole text selected, ready to be typed over.
    if (const toolkit::Control* focused = form_.focused();
        focused != nullptr && focused->kind() == toolkit::ControlKind::TextBox) {
        if (auto* peer = dynamic_cast<WinControl*>(focused->peer())) {
            ::SendMessageW(peer->hwnd(), EM_SETSEL, 0, -1);
        }
    }
}

} // namespace tavrel::win32
