#pragma once
// A pick-only drop-down list. The user's pick reaches the toolkit once: when the dropped list closes on an
// item (the one already shown included), or at once when the closed list is changed with the keyboard (the
// wheel is the toolkit's). A pick the toolkit refuses is undone.
#include "platform/win32/win_control.h"
#include "toolkit/controls.h"

namespace tavrel::win32 {

class WinComboBox : public WinControl {
public:
    WinComboBox(WinWindow& window, toolkit::ComboBox& combo);

    void showListIndex(int index) override;
    void onCommand(WORD code) override;
    void place(UINT dpi) override;
    bool popupOpen() const override;

private:
    void reportPick();
    int currentIndex() const;

    bool dropped_ = false; // between the list's drop-down and its close-up
    toolkit::ComboBox& combo_;
};

} // namespace tavrel::win32
