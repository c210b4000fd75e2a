#pragma once
// The pointer over a window, as the window's peer reports it: a button going down or up over a control,
// the wheel turned over one. What each of these means is decided here, once for every realisation:
// which press moves the focus to which control, what a label makes of a press and a release (its
// Click), and which control takes the wheel. A peer translates native events into these calls and hands
// the native control only what they let through; it keeps no rule of its own.
#include "toolkit/mouse_button.h"

#include <array>

namespace tavrel::toolkit {

class Control;
class Form;

// The wheel's unit, as both native systems count it: one notch of a wheel is 120.
inline constexpr int wheelDeltaPerNotch = 120;

class PointerInput {
public:
    explicit PointerInput(Form& form) : form_(form) {}

    // A button went down over `under` (null: over none of the window's controls). `secondOfDouble`: the
    // window system took it for the second press of a double click. True when the native control may
    // have the press as well (a button to press, a list to drop, a box to place its caret or open its
    // menu); false when it is used up here and the native control must not see it.
    bool press(Control* under, MouseButton button, bool secondOfDouble = false);
    // A button went up over `under` (null: over none of the window's controls). True when the native
    // control may have the release: a release follows its press, so it is used up when the press was.
    bool release(Control* under, MouseButton button);
    // The wheel turned over `under` by `delta` (wheelDeltaPerNotch a notch, positive away from the
    // user). It is always used up here: no native control turns by itself.
    void wheel(Control* under, int delta);

private:
    bool decidePress(Control* under, MouseButton button, bool secondOfDouble);

    Form& form_;
    Control* pressedLabel_ = nullptr;   // a label the left button went down on, clicked by its release there
    std::array<bool, 3> pressUsedUp_{}; // by button: its last press was used up here
    int wheelTurned_ = 0;               // the part of a notch turned so far (smooth wheels, touchpads)
};

} // namespace tavrel::toolkit
