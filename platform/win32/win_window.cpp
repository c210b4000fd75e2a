#include "platform/win32/win_window.h"

#include "platform/win32/win_check_box.h"
#include "platform/win32/win_combo_box.h"
#include "platform/win32/win_command_button.h"
#include "platform/win32/win_dpi.h"
#include "platform/win32/win_frame.h"
#include "platform/win32/win_label.h"
#include "platform/win32/win_option_button.h"
#include "platform/win32/win_platform.h"
#include "platform/win32/win_text.h"
#include "platform/win32/win_text_box.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tavrel::win32 {
namespace {

constexpr int programIconId = 1;

bool borderless(const toolkit::FormSpec& data) {
    return data.border == toolkit::BorderStyle::None;
}

DWORD styleFor(const toolkit::FormSpec& data) {
    if (borderless(data)) {
        return WS_POPUP;
    }
    // A fixed single border: the user cannot drag it to resize.
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (data.minButton) {
        style |= WS_MINIMIZEBOX;
    }
    if (data.maxButton) {
        style |= WS_MAXIMIZEBOX;
    }
    return style;
}

DWORD exStyleFor(const toolkit::FormSpec& data) {
    DWORD exStyle = data.showInTaskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    if (borderless(data)) {
        // A borderless form is an indicator: above every ordinary window, never taking the focus.
        exStyle |= WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    }
    return exStyle;
}

COLORREF colour(toolkit::Rgb rgb) {
    return RGB(rgb.r, rgb.g, rgb.b);
}

} // namespace

WinWindow::WinWindow(WinPlatform& platform, toolkit::Form& form)
    : platform_(platform), form_(form), style_(styleFor(form.data())), exStyle_(exStyleFor(form.data())),
      backBrush_(::CreateSolidBrush(colour(form.data().backColor))) {
    const std::wstring caption = widen(form.data().caption);
    // The window procedure keeps the handle from the first message on (hwnd_ is set there).
    HWND made =
        ::CreateWindowExW(exStyle_, formClassName, caption.c_str(), style_, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, platform.instance(), this);
    if (made == nullptr) {
        throw std::runtime_error("cannot create the window " + std::string(form.data().name));
    }
    if (hwnd_.get() != made) {
        hwnd_.reset(made);
    }
    dpi_ = dpiOf(hwnd_.get());
    setIcons();
}

WinWindow::~WinWindow() {
    platform_.forget(*this);
    // The window's own messages from here on go to the system's default handling.
    controls_.clear();
    peers_.clear();
    menuBar_.detach(hwnd_.get());
    ::SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
    hwnd_.reset();
}

toolkit::WindowHandle WinWindow::handle() const {
    return reinterpret_cast<toolkit::WindowHandle>(hwnd_.get());
}

HINSTANCE WinWindow::instance() const {
    return platform_.instance();
}

void WinWindow::setIcons() {
    if (form_.data().icon == nullptr) {
        return;
    }
    // The window's icon is the program file's own (made from the same picture), at the system's sizes.
    const auto load = [&](int xMetric, int yMetric) {
        return UniqueIcon(
            static_cast<HICON>(::LoadImageW(instance(), MAKEINTRESOURCEW(programIconId), IMAGE_ICON,
                                            ::GetSystemMetrics(xMetric), ::GetSystemMetrics(yMetric), 0)));
    };
    bigIcon_ = load(SM_CXICON, SM_CYICON);
    smallIcon_ = load(SM_CXSMICON, SM_CYSMICON);
    ::SendMessageW(hwnd_.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    ::SendMessageW(hwnd_.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
}

std::unique_ptr<toolkit::ControlPeer> WinWindow::createControl(toolkit::Control& control) {
    std::unique_ptr<WinControl> peer;
    switch (control.kind()) {
    case toolkit::ControlKind::Label:
        peer = std::make_unique<WinLabel>(*this, static_cast<toolkit::Label&>(control));
        break;
    case toolkit::ControlKind::TextBox:
        peer = std::make_unique<WinTextBox>(*this, static_cast<toolkit::TextBox&>(control));
        break;
    case toolkit::ControlKind::ComboBox:
        peer = std::make_unique<WinComboBox>(*this, static_cast<toolkit::ComboBox&>(control));
        break;
    case toolkit::ControlKind::CommandButton:
        peer = std::make_unique<WinCommandButton>(*this, static_cast<toolkit::CommandButton&>(control));
        break;
    case toolkit::ControlKind::OptionButton:
        peer = std::make_unique<WinOptionButton>(*this, static_cast<toolkit::OptionButton&>(control));
        break;
    case toolkit::ControlKind::CheckBox:
        peer = std::make_unique<WinCheckBox>(*this, static_cast<toolkit::CheckBox&>(control));
        break;
    case toolkit::ControlKind::Frame:
        peer = std::make_unique<WinFrame>(*this, static_cast<toolkit::Frame&>(control));
        break;
    case toolkit::ControlKind::Menu:
        return std::make_unique<WinMenu>(*this, static_cast<toolkit::Menu&>(control));
    case toolkit::ControlKind::PictureBox:
    case toolkit::ControlKind::Timer:
        // A picture box here only holds a picture for the window to paint (the indicator's frames lie
        // outside its window), and a timer has no native form.
        return nullptr;
    }
    peers_.push_back(peer.get());
    return peer;
}

void WinWindow::controlsCreated() {
    for (WinControl* peer : peers_) {
        if (auto* frame = dynamic_cast<WinFrame*>(peer)) {
            frame->sendGroupBoxBack();
        }
    }
}

int WinWindow::controlId(const toolkit::Control& control) const {
    return 1000 + static_cast<int>(&control.row() - form_.data().controls.data());
}

void WinWindow::registerControl(HWND native, WinControl& peer) {
    controls_[native] = &peer;
}

WinControl* WinWindow::controlOf(HWND native) const {
    for (HWND at = native; at != nullptr && at != hwnd_.get(); at = ::GetParent(at)) {
        if (const auto found = controls_.find(at); found != controls_.end()) {
            return found->second;
        }
    }
    return nullptr;
}

HFONT WinWindow::font(const toolkit::Font& font) {
    const FontKey key{font.face, font.points, font.bold, font.underline};
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
        // A negative height asks for the character height in pixels: the points at the window's DPI. A face
        // the system lacks is replaced by its font mapper.
        const int height = -static_cast<int>(std::lround(font.points * dpi_ / 72.0));
        const std::wstring face = widen(font.face);
        UniqueFont made(::CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE,
                                      font.underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
                                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                      DEFAULT_PITCH | FF_SWISS, face.c_str()));
        found = fonts_.emplace(key, std::move(made)).first;
    }
    return found->second.get();
}

COLORREF WinWindow::backColor() const {
    return colour(form_.data().backColor);
}

void WinWindow::showOuterSize(int widthTwips, int heightTwips) {
    widthTwips_ = widthTwips;
    heightTwips_ = heightTwips;
    applyOuterSize();
}

void WinWindow::applyOuterSize() {
    const toolkit::FormSpec& data = form_.data();
    const int clientWidth = std::max(0, widthTwips_ - 2 * data.frameAllowance);
    const int clientHeight = std::max(0, heightTwips_ - data.captionAllowance - data.frameAllowance);
    const int wantedWidth = twipsToPixels(clientWidth, dpi_);
    const int wantedHeight = twipsToPixels(clientHeight, dpi_);
    const RECT outer = outerRectForClient(wantedWidth, wantedHeight, style_, exStyle_, dpi_);
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    ProgramChange change(*this);
    if (::IsIconic(hwnd_.get())) {
        // A minimised window keeps the new size for when it is restored.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        ::GetWindowPlacement(hwnd_.get(), &placement);
        placement.rcNormalPosition.right = placement.rcNormalPosition.left + width;
        placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + height;
        ::SetWindowPlacement(hwnd_.get(), &placement);
        return;
    }
    ::SetWindowPos(hwnd_.get(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame the system draws may differ from the one it computes for the DPI (wine draws a window's
    // frame at the DPI it gives the window, whatever DPI the window was told, and its 32-bit processes
    // see another DPI in the frame's metrics than in GetDpiForWindow): the client area is what the form
    // data sets, so the outer size makes up the difference once.
    RECT client{};
    ::GetClientRect(hwnd_.get(), &client);
    if (client.right != wantedWidth || client.bottom != wantedHeight) {
        width += wantedWidth - client.right;
        height += wantedHeight - client.bottom;
        ::SetWindowPos(hwnd_.get(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void WinWindow::showPosition(int leftTwips, int topTwips) {
    placed_ = true;
    ProgramChange change(*this);
    ::SetWindowPos(hwnd_.get(), nullptr, twipsToPixels(leftTwips, dpi_), twipsToPixels(topTwips, dpi_), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinWindow::centreOnScreen() {
    RECT outer{};
    ::GetWindowRect(hwnd_.get(), &outer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd_.get(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int x = work.left + ((work.right - work.left) - (outer.right - outer.left)) / 2;
    const int y = work.top + ((work.bottom - work.top) - (outer.bottom - outer.top)) / 2;
    ProgramChange change(*this);
    ::SetWindowPos(hwnd_.get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinWindow::showVisible(bool visible) {
    visible_ = visible;
    ProgramChange change(*this);
    if (!visible) {
        ::ShowWindow(hwnd_.get(), SW_HIDE);
        return;
    }
    if (!placed_ && form_.data().startPosition == toolkit::StartPosition::CenterScreen) {
        // Centred as it first shows, at the height it shows with.
        centreOnScreen();
    }
    placed_ = true;
    int command = SW_SHOW;
    if (exStyle_ & WS_EX_NOACTIVATE) {
        command = SW_SHOWNOACTIVATE;
    } else if (state_ == toolkit::WindowState::Minimized) {
        command = SW_SHOWMINIMIZED;
    }
    ::ShowWindow(hwnd_.get(), command);
}

void WinWindow::showWindowState(toolkit::WindowState state) {
    state_ = state;
    if (!visible_) {
        return; // applied when the window shows
    }
    ProgramChange change(*this);
    if (state == toolkit::WindowState::Minimized) {
        // Minimising hands the activation to the next window, so the clicks land where the user works.
        ::ShowWindow(hwnd_.get(), SW_MINIMIZE);
    } else if (::IsIconic(hwnd_.get())) {
        ::ShowWindow(hwnd_.get(), SW_RESTORE);
    }
}

void WinWindow::showPicture(const toolkit::Image* picture) {
    picture_ = picture;
    if (picture != nullptr) {
        pictures_.try_emplace(picture, *picture);
    }
    ::InvalidateRect(hwnd_.get(), nullptr, FALSE);
}

void WinWindow::paint() {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(hwnd_.get(), &paint);
    if (picture_ != nullptr) {
        const DibPicture& picture = pictures_.at(picture_);
        // Drawn at the top-left, its pixels scaled with the window's DPI like everything else.
        const RECT into{0, 0, ::MulDiv(picture.width(), static_cast<int>(dpi_), baseDpi),
                        ::MulDiv(picture.height(), static_cast<int>(dpi_), baseDpi)};
        picture.draw(dc, into);
    }
    ::EndPaint(hwnd_.get(), &paint);
}

void WinWindow::changeDpi(UINT dpi, const RECT& suggested) {
    // The controls still use the old fonts until each has its new one.
    auto oldFonts = std::move(fonts_);
    fonts_.clear();
    dpi_ = dpi;
    for (WinControl* peer : peers_) {
        peer->place(dpi);
    }
    {
        ProgramChange change(*this);
        ::SetWindowPos(hwnd_.get(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                       suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    applyOuterSize();
    ::InvalidateRect(hwnd_.get(), nullptr, TRUE);
}

} // namespace tavrel::win32
