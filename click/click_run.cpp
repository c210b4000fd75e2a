#include "click/click_run.h"

#include "click/interval.h"
#include "toolkit/error_modes.h"
#include "toolkit/failure.h"
#include "toolkit/number_reader.h"
#include "toolkit/values.h"

#include <cmath>

namespace tavrel::click {

using toolkit::checkedAdd;
using toolkit::resumeNext;
using toolkit::testOrMet;

namespace {

// Double arithmetic that leaves the range of a double is an overflow, as any other.
double finiteOrFail(double x) {
    if (!std::isfinite(x)) {
        throw toolkit::Failure("overflow in double arithmetic");
    }
    return x;
}

} // namespace

void ClickRun::resetForStartUp() {
    elapsedTicks_ = 0;
    ticksSinceClick_ = 0;
    clickCount_ = 0;
    intervalTicks_ = 0;
    isRunning_ = false;
}

void ClickRun::cmdStart_Click() {
    if (!isRunning_) {
        StartClicking();
    } else {
        StopClicking();
    }
}

void ClickRun::StartClicking() {
    resumeNext({
        [&] { isRunning_ = true; },
        [&] { c_.frmWorking.Show(); },
        // An interval that cannot be formed makes a run that does not click: keeping an earlier, possibly
        // much shorter interval would click more often than asked.
        [&] {
            intervalTicks_ = intervalTicksFrom(c_.Text1.Text(), c_.Text2.Text(), c_.Text3.Text()).value_or(0);
        },
        [&] { c_.tmrMain.setEnabled(true); },
        [&] { elapsedTicks_ = 0; },
        [&] { clickCount_ = 0; },
        [&] { ticksSinceClick_ = 0; },
        [&] { c_.cmdStart.setCaption("Stop"); },
        [&] { c_.frmMain.setWindowState(toolkit::WindowState::Minimized); },
        [&] { lockSettings(true); },
    });
}

void ClickRun::StopClicking() {
    resumeNext({
        [&] { isRunning_ = false; },
        [&] { c_.frmWorking.Hide(); },
        [&] { c_.tmrMain.setEnabled(false); },
        [&] { elapsedTicks_ = 0; },
        [&] { clickCount_ = 0; },
        [&] { c_.cmdStart.setCaption("Start"); },
        [&] { c_.frmMain.setWindowState(toolkit::WindowState::Normal); },
        [&] { lockSettings(false); },
    });
}

void ClickRun::lockSettings(bool locked) {
    for (toolkit::Control* control : c_.locked) {
        resumeNext({[&] { control->setEnabled(!locked); }});
    }
}

bool ClickRun::pointerOnMainWindow() const {
    // A window system that cannot tell where the pointer is leaves the click to be made, as before.
    try {
        const toolkit::WindowHandle under = c_.frmMain.app().desktop().WindowUnderPointer();
        return under != 0 && under == c_.frmMain.hWnd();
    } catch (const toolkit::Failure&) {
        return false;
    }
}

void ClickRun::tmrMain_Timer() {
    resumeNext({
        [&] { elapsedTicks_ = checkedAdd(elapsedTicks_, 1); },
        [&] { ticksSinceClick_ = checkedAdd(ticksSinceClick_, 1); },
        [&] {
            if (ticksSinceClick_ == intervalTicks_) {
                ticksSinceClick_ = 0;
                // The run's clicks are for the user's target. Where the main window stays in view during
                // a run (a tiling window manager, or the user restored it), a click under the pointer
                // would press the program's own controls: its Stop, just after the user clicked Start
                // there, or a Start right after the user's Stop. Such a tick clicks nothing and counts
                // nothing; the next interval is counted from it.
                if (pointerOnMainWindow()) {
                    return;
                }
                resumeNext({
                    // At the top of its range the count stops, but the click still happens.
                    [&] { clickCount_ = checkedAdd(clickCount_, 1); },
                    [&] {
                        const std::string_view button = c_.Combo1.Text();
                        if (button == "Left") {
                            clicks_.ClickLeft();
                        } else if (button == "Right") {
                            clicks_.ClickRight();
                        } else if (button == "Middle") {
                            clicks_.ClickMiddle();
                        }
                    },
                });
            }
        },
        [&] {
            if (c_.Option2.Value()) {
                resumeNext({
                    [&] {
                        if (testOrMet([&] {
                                return toolkit::ReadNumber(c_.Text5.Text()) ==
                                       static_cast<double>(clickCount_);
                            })) {
                            StopClicking();
                        }
                    },
                    [&] {
                        if (testOrMet([&] {
                                const double minutes = toolkit::ReadNumber(c_.Text4.Text());
                                return finiteOrFail(finiteOrFail(minutes * 10.0) * 60.0) ==
                                       static_cast<double>(elapsedTicks_);
                            })) {
                            StopClicking();
                        }
                    },
                });
            }
        },
    });
}

} // namespace tavrel::click
