#include "platform/win32/win_label.h"

#include "platform/win32/win_text.h"
#include "platform/win32/win_window.h"

namespace tavrel::win32 {
namespace {

DWORD labelStyle(const toolkit::ControlRow& row) {
    // SS_NOTIFY: the pointer's messages come to the label instead of passing through to what lies
    // behind it. SS_NOPREFIX: an ampersand is shown, not taken as a mnemonic.
    DWORD style = SS_NOTIFY | SS_NOPREFIX;
    if (row.alignRight) {
        style |= SS_RIGHT;
    } else if (row.autoSize) {
        style |= SS_LEFTNOWORDWRAP;
    } else {
        style |= SS_LEFT; // a fixed box breaks its text at blanks
    }
    return style;
}

COLORREF colour(toolkit::Rgb rgb) {
    return RGB(rgb.r, rgb.g, rgb.b);
}

} // namespace

WinLabel::WinLabel(WinWindow& window, toolkit::Label& label) : WinControl(window, label), label_(label) {
    create(L"STATIC", labelStyle(label.row()));
    if (const auto back = label.row().backColor; back && colour(*back) != window.backColor()) {
        ownBackBrush_.reset(::CreateSolidBrush(colour(*back)));
    }
    fitToText();
}

void WinLabel::showCaption(std::string_view caption) {
    WinControl::showCaption(caption);
    fitToText();
    repaintBehind();
}

void WinLabel::place(UINT dpi) {
    WinControl::place(dpi);
    fitToText();
}

void WinLabel::fitToText() {
    if (!label_.row().autoSize) {
        return;
    }
    const std::wstring text = windowTextW(hwnd());
    WindowDc dc(hwnd());
    Selected font(dc.get(), rowFont());
    SIZE extent{};
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
    if (text.empty()) {
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc.get(), &metrics);
        extent.cy = metrics.tmHeight;
    }
    ::SetWindowPos(hwnd(), nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinLabel::repaintBehind() {
    if (!label_.row().transparent) {
        return;
    }
    // A transparent label does not erase its old text: its container repaints the box first.
    HWND parent = ::GetParent(hwnd());
    RECT box{};
    ::GetWindowRect(hwnd(), &box);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
    ::RedrawWindow(parent, &box, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

HBRUSH WinLabel::onCtlColor(HDC dc) {
    const toolkit::ControlRow& row = label_.row();
    ::SetTextColor(dc, row.foreColor ? colour(*row.foreColor) : ::GetSysColor(COLOR_WINDOWTEXT));
    if (row.transparent) {
        ::SetBkMode(dc, TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
    }
    if (ownBackBrush_) {
        ::SetBkColor(dc, colour(*row.backColor));
        return ownBackBrush_.get();
    }
    ::SetBkColor(dc, window().backColor());
    return window().backBrush();
}

} // namespace tavrel::win32
