#include "toolkit/pointer_input.h"

#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <cstddef>
#include <utility>

namespace tavrel::toolkit {

namespace {

std::size_t indexOf(MouseButton button) {
    return static_cast<std::size_t>(button);
}

} // namespace

bool PointerInput::press(Control* under, MouseButton button, bool secondOfDouble) {
    const bool reachesControl = decidePress(under, button, secondOfDouble);
    pressUsedUp_[indexOf(button)] = !reachesControl;
    return reachesControl;
}

bool PointerInput::decidePress(Control* under, MouseButton button, bool secondOfDouble) {
    pressedLabel_ = nullptr;
    if (under == nullptr) {
        return true;
    }
    if (!under->acceptsUser()) {
        return false;
    }
    if (button != MouseButton::Left && under->kind() != ControlKind::TextBox) {
        // Only a text box answers the right and middle buttons (the right one opens its own menu); every
        // other control ignores them and takes no focus from them.
        return false;
    }
    if (under->kind() == ControlKind::Label) {
        // The second press of a double click is no new click: one user action is one Click, so a double
        // click on "more" toggles once and opens a link once.
        if (!secondOfDouble) {
            pressedLabel_ = under;
        }
        return false;
    }
    if (!under->takesFocus() || form_.focused() == under) {
        return true;
    }
    // The box that has the focus is validated first; when it refuses, the press never reaches the
    // control (a button is not pressed, a list does not drop).
    return form_.userFocus(*under);
}

bool PointerInput::release(Control* under, MouseButton button) {
    const bool reachesControl = !std::exchange(pressUsedUp_[indexOf(button)], false);
    Control* pressed = std::exchange(pressedLabel_, nullptr);
    if (button == MouseButton::Left && pressed != nullptr && pressed == under) {
        static_cast<Label*>(pressed)->userClick();
    }
    return reachesControl;
}

void PointerInput::wheel(Control* under, int delta) {
    // Only the list that has the focus takes the wheel: a list turned under a passing pointer would pick
    // an item (and the preset list rewrite the interval boxes) unasked.
    auto* list = dynamic_cast<ComboBox*>(under);
    if (list == nullptr || form_.focused() != list || !list->acceptsUser()) {
        wheelTurned_ = 0;
        return;
    }
    if ((wheelTurned_ > 0 && delta < 0) || (wheelTurned_ < 0 && delta > 0)) {
        wheelTurned_ = 0; // a turn back starts afresh
    }
    wheelTurned_ += delta;
    // One item a notch, up the list for a turn away from the user; at either end the list stays.
    while (wheelTurned_ >= wheelDeltaPerNotch || wheelTurned_ <= -wheelDeltaPerNotch) {
        const int step = wheelTurned_ > 0 ? -1 : 1;
        wheelTurned_ += step * wheelDeltaPerNotch;
        const int next = list->ListIndex() + step;
        if (next >= 0 && next < list->ListCount() && list->acceptsUser()) {
            list->userPick(next);
        }
    }
}

} // namespace tavrel::toolkit
