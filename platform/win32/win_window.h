#pragma once
// The native window of a form: a top-level window made from the form's data (a fixed single border
// with its title bar buttons, or no border at all), its controls' peers, its background and picture, and
// the user's actions on the window itself (close, minimise, restore, Tab, a click into a control).
//
// The form's outer size in twips becomes a client area of the designed size (the outer size less the
// form's designed allowances for title bar and border), and the outer size around it is the system's
// own, so the window is cut exactly where the form data says whatever the system's title bar height.
#include "platform/win32/win_control.h"
#include "platform/win32/win_handles.h"
#include "platform/win32/win_menu.h"
#include "platform/win32/win_picture.h"
#include "toolkit/form.h"

#include "platform/win32/windows_api.h"

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace tavrel::win32 {

class WinPlatform;

class WinWindow : public toolkit::WindowPeer {
public:
    WinWindow(WinPlatform& platform, toolkit::Form& form);
    ~WinWindow() override;
    WinWindow(const WinWindow&) = delete;
    WinWindow& operator=(const WinWindow&) = delete;

    // --- the toolkit's side ---
    toolkit::WindowHandle handle() const override;
    std::unique_ptr<toolkit::ControlPeer> createControl(toolkit::Control& control) override;
    void controlsCreated() override;
    void showOuterSize(int widthTwips, int heightTwips) override;
    void showPosition(int leftTwips, int topTwips) override;
    void showWindowState(toolkit::WindowState state) override;
    void showPicture(const toolkit::Image* picture) override;
    void showVisible(bool visible) override;

    // --- for the control peers ---
    toolkit::Form& form() const { return form_; }
    HWND hwnd() const { return hwnd_.get(); }
    HINSTANCE instance() const;
    UINT dpi() const { return dpi_; }
    HFONT font(const toolkit::Font& font);
    COLORREF backColor() const;
    HBRUSH backBrush() const { return backBrush_.get(); }
    // The native control ID of a control: 1000 plus its row's place in the form data, so that a test can
    // name every native control.
    int controlId(const toolkit::Control& control) const;
    void registerControl(HWND native, WinControl& peer);
    MenuBar& menuBar() { return menuBar_; }

    // --- for the message loop and the frames ---
    // The control whose native window is, or holds, the given one.
    WinControl* controlOf(HWND native) const;
    // Hands Tab and the pointer's buttons and wheel to the toolkit before the native control sees them;
    // true when the message is used up.
    bool preTranslate(const MSG& message);
    // Messages a control sends its parent (notifications, colours), from the window or from a frame.
    std::optional<LRESULT> fromChild(UINT message, WPARAM wParam, LPARAM lParam);

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    void applyOuterSize();
    void centreOnScreen();
    void restoreFocus();
    void tab(bool forward);
    bool pointerMessage(const MSG& message);
    toolkit::Control* controlUnder(HWND native) const; // null: none of this window's controls
    void changeDpi(UINT dpi, const RECT& suggested);
    void setIcons();

    // Marks the window changes the program makes, so the window's own notifications are not reported as
    // the user's.
    class ProgramChange {
    public:
        explicit ProgramChange(WinWindow& window) : window_(window) { ++window_.programChanges_; }
        ~ProgramChange() { --window_.programChanges_; }
        ProgramChange(const ProgramChange&) = delete;
        ProgramChange& operator=(const ProgramChange&) = delete;

    private:
        WinWindow& window_;
    };

    using FontKey = std::tuple<std::string_view, double, bool, bool>;

    WinPlatform& platform_;
    toolkit::Form& form_;
    DWORD style_;
    DWORD exStyle_;
    UniqueBrush backBrush_;
    UniqueWindow hwnd_;
    UINT dpi_ = 96;
    int widthTwips_ = 0;
    int heightTwips_ = 0;
    bool visible_ = false;
    bool placed_ = false; // moved by the program, or centred at the first show
    toolkit::WindowState state_ = toolkit::WindowState::Normal;
    int programChanges_ = 0;
    const toolkit::Image* picture_ = nullptr;
    std::map<const toolkit::Image*, DibPicture> pictures_;
    std::map<FontKey, UniqueFont> fonts_; // for the current DPI
    std::map<HWND, WinControl*> controls_;
    std::vector<WinControl*> peers_; // in creation order, containers first
    UniqueIcon bigIcon_;
    UniqueIcon smallIcon_;
    MenuBar menuBar_;
};

} // namespace tavrel::win32
