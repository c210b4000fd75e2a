#pragma once
// A label: a static text control whose clicks the toolkit makes of the pointer's press and release on it.
// It shows its caption exactly (no mnemonic), in its own font and colours; a transparent label paints no
// background and shows what lies behind it; an auto-size label takes the size of its one-line text from
// its fixed top-left corner.
#include "platform/win32/win_control.h"
#include "toolkit/controls.h"

namespace tavrel::win32 {

class WinLabel : public WinControl {
public:
    WinLabel(WinWindow& window, toolkit::Label& label);

    void showCaption(std::string_view caption) override;
    HBRUSH onCtlColor(HDC dc) override;
    void place(UINT dpi) override;

private:
    void fitToText();
    void repaintBehind();

    toolkit::Label& label_;
    UniqueBrush ownBackBrush_; // a back colour other than the window's
};

} // namespace tavrel::win32
