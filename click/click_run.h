#pragma once
// The click run: Start computes the interval, shows the indicator, starts the 100 ms tick, minimises
// the main window and locks the settings; every tick counts, clicks when the interval has elapsed and,
// with "Stop after", stops the run at either limit. Stop undoes the start.
//
// The counters are 32-bit: a run of weeks at ten ticks a second stays inside their range, so every
// limit and interval a person types is met exactly.
#include "click/click_routines.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/timer.h"

#include <array>
#include <cstdint>

namespace tavrel::click {

struct ClickRunControls {
    toolkit::Form& frmMain;
    toolkit::Form& frmWorking;
    toolkit::CommandButton& cmdStart;
    toolkit::Timer& tmrMain;
    toolkit::TextBox& Text1;
    toolkit::TextBox& Text2;
    toolkit::TextBox& Text3;
    toolkit::TextBox& Text4;
    toolkit::TextBox& Text5;
    toolkit::ComboBox& Combo1;
    toolkit::OptionButton& Option2;
    // The eighteen settings locked during a run, in the order they are locked and unlocked.
    std::array<toolkit::Control*, 18> locked;
};

class ClickRun {
public:
    ClickRun(ClickRunControls controls, Module1& clicks) : c_(controls), clicks_(clicks) {}

    void cmdStart_Click();
    void StartClicking();
    void StopClicking();
    void tmrMain_Timer();

    // Start-up: no run, zeroed counters, no interval yet.
    void resetForStartUp();

private:
    void lockSettings(bool locked);
    bool pointerOnMainWindow() const;

    ClickRunControls c_;
    Module1& clicks_;
    std::int32_t elapsedTicks_ = 0;
    std::int32_t ticksSinceClick_ = 0;
    std::int32_t clickCount_ = 0;
    std::int32_t intervalTicks_ = 0;
    bool isRunning_ = false;
};

} // namespace tavrel::click
