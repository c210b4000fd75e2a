#include "platform/win32/win_frame.h"

#include "platform/win32/win_platform.h"
#include "platform/win32/win_text.h"
#include "platform/win32/win_window.h"

namespace tavrel::win32 {

WinFrame::WinFrame(WinWindow& window, toolkit::Frame& frame) : WinControl(window, frame) {
    create(frameClassName, 0, WS_EX_CONTROLPARENT);
    groupBox_.reset(::CreateWindowExW(0, L"BUTTON", L"",
                                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, 0, 0, 0,
                                      hwnd(), nullptr, window.instance(), nullptr));
    ::SendMessageW(groupBox_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(rowFont()), FALSE);
    adopt(groupBox_.get());
    fitGroupBox();
    // A frame's caption is fixed in its row; the toolkit never sets it.
    showCaption(frame.Caption());
}

void WinFrame::fitGroupBox() {
    RECT inside{};
    ::GetClientRect(hwnd(), &inside);
    ::SetWindowPos(groupBox_.get(), nullptr, 0, 0, inside.right, inside.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinFrame::sendGroupBoxBack() {
    ::SetWindowPos(groupBox_.get(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void WinFrame::place(UINT dpi) {
    WinControl::place(dpi);
    ::SendMessageW(groupBox_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(rowFont()), TRUE);
    fitGroupBox();
}

void WinFrame::showCaption(std::string_view caption) {
    const std::wstring wide = widen(caption);
    ProgramChange change(*this);
    ::SetWindowTextW(hwnd(), wide.c_str());
    ::SetWindowTextW(groupBox_.get(), wide.c_str());
}

void WinFrame::showEnabled(bool enabled) {
    // A disabled container blocks the user from everything inside it.
    WinControl::showEnabled(enabled);
    ::EnableWindow(groupBox_.get(), enabled ? TRUE : FALSE);
}

HBRUSH WinFrame::onCtlColor(HDC dc) {
    ::SetBkColor(dc, window().backColor());
    return window().backBrush();
}

LRESULT CALLBACK WinFrame::containerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<WinWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window != nullptr) {
        if (auto handled = window->fromChild(message, wParam, lParam)) {
            return *handled;
        }
        if (message == WM_ERASEBKGND) {
            RECT inside{};
            ::GetClientRect(hwnd, &inside);
            ::FillRect(reinterpret_cast<HDC>(wParam), &inside, window->backBrush());
            return 1;
        }
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace tavrel::win32
