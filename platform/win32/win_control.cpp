#include "platform/win32/win_control.h"

#include "platform/win32/win_dpi.h"
#include "platform/win32/win_text.h"
#include "platform/win32/win_window.h"
#include "toolkit/accessible_name.h"
#include "toolkit/form.h"

namespace tavrel::win32 {

// The window goes first (it destroys its native children and forgets them), so a control peer only lets
// its native window go should it still exist.
WinControl::~WinControl() = default;

void WinControl::create(const wchar_t* className, DWORD style, DWORD exStyle) {
    const RECT box = rowRect(window_.dpi());
    // Siblings clip each other, so a frame's group box never paints over the controls it surrounds.
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (control_.Visible()) {
        style |= WS_VISIBLE;
    }
    makeNameLabel();
    hwnd_.reset(::CreateWindowExW(exStyle, className, L"", style, box.left, box.top, box.right - box.left,
                                  box.bottom - box.top, parentHandle(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(window_.controlId(control_))),
                                  window_.instance(), &window_));
    if (!hwnd_) {
        throw std::runtime_error("cannot create the native control " + std::string(control_.name()));
    }
    ::SendMessageW(hwnd_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(rowFont()), FALSE);
    window_.registerControl(hwnd_.get(), *this);
    makeAccessible();
    if (nameLabel_) {
        // Right after its name in z-order, whatever place the system gives a new child window.
        ::SetWindowPos(hwnd_.get(), nameLabel_.get(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void WinControl::makeNameLabel() {
    // A box or list shows no caption. The system's own accessible objects (Active Accessibility's, and UI
    // Automation's for these classes) name such a control by the static text that precedes it in z-order;
    // the label the user sees beside it may come after it in the form data, so a hidden static with that
    // label's text goes right before the control, the documented way to name a control that has no
    // caption of its own. The program's own object (makeAccessible) gives the same name explicitly.
    const std::string_view name = toolkit::labelledName(window_.form().data(), control_.row());
    if (name.empty()) {
        return;
    }
    const std::wstring text = widen(name);
    nameLabel_.reset(::CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0,
                                       parentHandle(), nullptr, window_.instance(), nullptr));
}

void WinControl::makeAccessible() {
    const toolkit::ControlKind kind = control_.kind();
    const bool showsText = kind == toolkit::ControlKind::TextBox || kind == toolkit::ControlKind::ComboBox;
    const bool button = kind == toolkit::ControlKind::CommandButton ||
                        kind == toolkit::ControlKind::OptionButton || kind == toolkit::ControlKind::CheckBox;
    if (!showsText && !button) {
        return; // labels and frames are read by their own text, pictures not at all
    }
    accessible_ = std::make_unique<AccessibleControl>(
        hwnd_.get(),
        AccessibleTexts{.name = widen(toolkit::labelledName(window_.form().data(), control_.row())),
                        .description = widen(control_.row().description),
                        .valueIsText = showsText});
}

void WinControl::adopt(HWND extra) {
    window_.registerControl(extra, *this);
}

HWND WinControl::parentHandle() const {
    if (const toolkit::Control* container = control_.container(); container != nullptr) {
        if (const auto* frame = dynamic_cast<const WinControl*>(container->peer()); frame != nullptr) {
            if (HWND inside = frame->containerHandle(); inside != nullptr) {
                return inside;
            }
        }
    }
    return window_.hwnd();
}

RECT WinControl::rowRect(UINT dpi) const {
    const toolkit::ControlRow& row = control_.row();
    const int left = twipsToPixels(row.left, dpi);
    const int top = twipsToPixels(row.top, dpi);
    return RECT{left, top, left + twipsToPixels(row.width, dpi), top + twipsToPixels(row.height, dpi)};
}

HFONT WinControl::rowFont() const {
    const toolkit::ControlRow& row = control_.row();
    if (row.font) {
        return window_.font(*row.font);
    }
    // A frame without a font of its own takes the window's; every other control the toolkit's default.
    return window_.font(row.kind == toolkit::ControlKind::Frame ? window_.form().data().font
                                                                : toolkit::Font{});
}

void WinControl::place(UINT dpi) {
    const RECT box = rowRect(dpi);
    ::SetWindowPos(hwnd_.get(), nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(hwnd_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(rowFont()), TRUE);
}

void WinControl::showCaption(std::string_view caption) {
    const std::wstring wide = widen(caption);
    // Setting the text the control already shows would only move the caret of a box being typed in.
    if (windowTextW(hwnd_.get()) == wide) {
        return;
    }
    ProgramChange change(*this);
    ::SetWindowTextW(hwnd_.get(), wide.c_str());
}

void WinControl::showEnabled(bool enabled) {
    {
        ProgramChange change(*this);
        ::EnableWindow(hwnd_.get(), enabled ? TRUE : FALSE);
    }
    // Disabling the control that had the focus left the window without one; it comes back with the control.
    if (enabled && window_.form().focused() == &control_ && ::GetActiveWindow() == window_.hwnd() &&
        ::GetFocus() == nullptr) {
        takeFocus();
    }
}

void WinControl::showVisible(bool visible) {
    ProgramChange change(*this);
    ::ShowWindow(hwnd_.get(), visible ? SW_SHOWNA : SW_HIDE);
}

void WinControl::takeFocus() {
    // Some controls notify when they get the focus (an option button reports a click); the focus moved by
    // the toolkit is not the user's click.
    ProgramChange change(*this);
    ::SetFocus(hwnd_.get());
}

} // namespace tavrel::win32
