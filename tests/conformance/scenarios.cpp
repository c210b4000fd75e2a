// The one table of user-level scenarios: the same actions and the same expected outcome on the
// simulation, on Qt and on Win32. Each scenario shows one behaviour; the program starts afresh for
// each, collapsed, with the focus in Text1, the "Normal" preset (one click a second) and Tavrel holding
// the keyboard focus.
#include "app/home_page.h"
#include "tests/conformance/scenario.h"

namespace tavrel::conformance {
namespace {

using namespace std::chrono_literals;

constexpr auto Normal = WindowState::Normal;
constexpr auto Minimised = WindowState::Minimised;
constexpr int collapsedClient = 2415;
constexpr int expandedClient = 7035;

std::string homePageOpened() {
    return "open " + std::string(app::homePageAddress);
}

// Expands the window, types hours and minutes and arms the countdown.
std::vector<Step> armCountdown(std::string_view hours, std::string_view minutes) {
    return {click("Label3"), typeOver("Text6", hours), typeOver("Text7", minutes),
            click("cmdStartShtdwnTimer")};
}

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<Scenario> makeTable() {
    return {
        // --- setting the window's state to normal touches only a minimised window ------------------
        {"stopWithWindowRestored_leavesTheFocusElsewhere",
         {tapF9(), expectState(Minimised), restore(), expectState(Normal), expectText("cmdStart", "Stop"),
          focusOtherWindow(), expectHoldsFocus(false), tapF9(), expectText("cmdStart", "Start"),
          expectState(Normal), expectHoldsFocus(false)}},
        {"reminderWithWindowRestored_leavesTheFocusElsewhere",
         join({armCountdown("0", "6"),
               {mark(), focusOtherWindow(), advanceJustAfter(60s),
                expectText("Label21", "The computer will shutdown after 0 hour(s) and 05 minute(s)"),
                expectState(Normal), expectHoldsFocus(false)}})},
        {"reminder_restoresAMinimisedWindow",
         join({armCountdown("0", "6"),
               {mark(), minimise(), expectState(Minimised), advanceJustAfter(60s), expectState(Normal),
                expectClientHeight(expandedClient), expectText("cmdStartShtdwnTimer", "Stop")}})},

        // --- one user action is one Click -------------------------------------------------------------
        {"moreLess_eachClickOrDoubleClickTogglesOnce",
         {click("Label3"), expectText("Label3", "less"), expectClientHeight(expandedClient),
          doubleClick("Label3"), expectText("Label3", "more"), expectClientHeight(collapsedClient),
          doubleClick("Label3"), expectText("Label3", "less"), expectClientHeight(expandedClient)}},
        {"homePageLink_doubleClickOpensThePageOnce",
         {click("Label3"), mark(), doubleClick("Label25"), expectCommands({homePageOpened()}),
          expectState(Minimised)}},
        {"textBox_clickAndDoubleClickFocusIt",
         {click("Text2"), expectFocus("Text2"), doubleClick("Text3"), expectFocus("Text3"),
          expectText("Text2", "1"), expectText("Text3", "00")}},
        {"list_clickAndDoubleClickTakeTheFocusWithoutPicking",
         {typeOver("Text1", "5"), click("Combo3"), expectFocus("Combo3"), expectText("Combo3", "Normal"),
          doubleClick("Combo3"), expectFocus("Combo3"), expectText("Combo3", "Normal"),
          expectText("Text1", "5")}},
        {"optionButtons_clickAndDoubleClickSelect",
         {click("Label3"), click("Option2"), expectChecked("Option2", true), expectChecked("Option1", false),
          doubleClick("Option1"), expectChecked("Option1", true), expectChecked("Option2", false),
          expectFocus("Option1")}},
        {"checkBox_clickTogglesAndDoubleClickTogglesTwice",
         {click("Label3"), click("Check1"), expectChecked("Check1", false), doubleClick("Check1"),
          expectChecked("Check1", false), expectFocus("Check1")}},
        {"commandButton_doubleClickIsTwoClicks",
         {click("Label3"), mark(), doubleClick("cmdStartShtdwnTimer"),
          expectText("cmdStartShtdwnTimer", "Start"), expectVisible("Label21", false),
          expectEnabled("Text6", true), expectCommands({})}},
        {"plainLabelsAndFrames_ignoreClicks",
         {click("Label3"), mark(), click("Label6"), doubleClick("Label5"), click("Frame4"),
          doubleClick("Label17"), expectFocus("Text1"), expectText("Label3", "less"),
          expectClientHeight(expandedClient), expectState(Normal), expectCommands({})}},
        {"disabledControls_ignoreTheUser",
         {click("Label3"), tapF9(), restore(), click("Option2"), doubleClick("Text5"), click("Combo2"),
          wheel("Combo1", -1), expectChecked("Option2", false), expectChecked("Option1", true),
          expectEnabled("Option2", false), expectText("Combo2", "Single click"), expectText("Combo1", "Left"),
          expectFocus("Text1"), expectText("cmdStart", "Stop")}},
        {"rightOrMiddleClick_onControlsWithoutMenu_doesNothing",
         {click("Label3"),
          mark(),
          rightClick("cmdStart"),
          rightClick("Label3"),
          rightClick("Option2"),
          rightClick("Check1"),
          rightClick("Label25"),
          middleClick("cmdStart"),
          middleClick("Label3"),
          middleClick("Option2"),
          middleClick("Check1"),
          middleClick("Combo3"),
          middleClick("Label25"),
          expectFocus("Text1"),
          expectText("Combo3", "Normal"),
          expectText("Label3", "less"),
          expectChecked("Option1", true),
          expectChecked("Check1", true),
          expectText("cmdStart", "Start"),
          expectCommands({})}},

        // --- the mouse wheel --------------------------------------------------------------------------
        {"wheelOverListWithoutFocus_changesNothing",
         {typeOver("Text1", "5"), wheel("Combo3", -1), expectText("Combo3", "Normal"),
          expectText("Text1", "5"), expectFocus("Text1")}},
        {"wheelOverFocusedList_picksAndRunsItsClick",
         {tab(), tab(), tab(), expectFocus("Combo3"), wheel("Combo3", -1), expectText("Combo3", "Fast"),
          expectText("Text3", "5"), wheel("Combo3", 2), expectText("Combo3", "Slow"),
          expectText("Text2", "10"), expectText("Text3", "00")}},

        // --- the keyboard -----------------------------------------------------------------------------
        {"enterAndEscInEveryBox_pressNoButton",
         {click("Label3"),
          mark(),
          click("Text1"),
          key(Key::Enter),
          key(Key::Escape),
          click("Text2"),
          key(Key::Enter),
          key(Key::Escape),
          click("Text3"),
          key(Key::Enter),
          key(Key::Escape),
          click("Text4"),
          key(Key::Enter),
          key(Key::Escape),
          click("Text5"),
          key(Key::Enter),
          key(Key::Escape),
          click("Text6"),
          key(Key::Enter),
          key(Key::Escape),
          click("Text7"),
          key(Key::Enter),
          key(Key::Escape),
          expectText("cmdStart", "Start"),
          expectText("cmdStartShtdwnTimer", "Start"),
          expectIndicator(false),
          expectVisible("Label21", false),
          expectState(Normal),
          expectEnded(false),
          expectCommands({})}},
        {"arrowKeysInAList_pickAndRunItsClick",
         {tab(), tab(), tab(), expectFocus("Combo3"), key(Key::Down), expectText("Combo3", "Fast"),
          expectText("Text3", "5"), key(Key::Up), key(Key::Up), expectText("Combo3", "Slow"),
          expectText("Text2", "10")}},
        {"spaceOnAButton_pressesIt",
         {click("Label3"), shiftTab(), shiftTab(), expectFocus("cmdStartShtdwnTimer"), key(Key::Space),
          expectText("cmdStartShtdwnTimer", "Stop"), expectVisible("Label21", true), key(Key::Space),
          expectText("cmdStartShtdwnTimer", "Start")}},
        {"f9WithModifiers_togglesLikeF9",
         {tapF9(Shift), expectText("cmdStart", "Stop"), tapF9(Control), expectText("cmdStart", "Start"),
          tapF9(Alt), expectText("cmdStart", "Stop"), tapF9(), expectText("cmdStart", "Start")}},

        // --- Validate on every way out of a box -------------------------------------------------------
        {"validate_badTextKeepsTheFocusOnEveryWayOut",
         {click("Label3"), typeOver("Text1", "abc"), tab(), expectFocus("Text1"), shiftTab(),
          expectFocus("Text1"), click("Text2"), expectFocus("Text1"), pick("Combo3", "Fast"),
          expectText("Combo3", "Normal"), expectText("Text3", "00"), click("Option2"),
          expectChecked("Option2", false), click("Check1"), expectChecked("Check1", true),
          click("cmdStartShtdwnTimer"), expectText("cmdStartShtdwnTimer", "Start"), click("cmdStart"),
          expectText("cmdStart", "Start"), expectFocus("Text1"), expectText("Text1", "abc"),
          // once the text reads as a number the same click leaves the box and Start acts
          typeOver("Text1", "0"), click("cmdStart"), expectText("cmdStart", "Stop"),
          expectFocus("cmdStart")}},

        // --- click runs ---------------------------------------------------------------------------------
        {"newRunAfterStop_countsFromZero",
         {click("Label3"), click("Option2"), typeOver("Text5", "3"), tapF9(), mark(), advance(1500ms),
          expectPresses(MouseButton::Left, {900}), tapF9(), expectText("cmdStart", "Start"), tapF9(), mark(),
          advance(3500ms), expectPresses(MouseButton::Left, {900, 1900, 2900}),
          expectText("cmdStart", "Start"), expectIndicator(false)}},
        {"restoreDuringRun_runGoesOnSettingsStayLocked",
         {tapF9(), mark(), restore(), advance(2200ms), expectState(Normal), expectText("cmdStart", "Stop"),
          expectIndicator(true), expectEnabled("Text1", false), expectEnabled("Combo3", false),
          expectPresses(MouseButton::Left, {900, 1900})}},
        // The user's restore reaches the toolkit however the window system reports it, so the restored
        // window takes the user's clicks.
        {"restoreDuringRun_stopButtonStopsIt",
         {tapF9(), restore(), expectState(Normal), click("cmdStart"), expectText("cmdStart", "Start"),
          expectIndicator(false), expectState(Normal), expectEnabled("Text1", true), expectHoldsFocus(true)}},
        {"homePageDuringRun_runGoesOn",
         {click("Label3"), tapF9(), mark(), restore(), click("Label25"), advance(2200ms),
          expectState(Minimised), expectCommands({homePageOpened()}), expectText("cmdStart", "Stop"),
          expectPresses(MouseButton::Left, {900, 1900})}},
        {"collapsedRun_followsTheSettingsBelowTheCut",
         {click("Label3"), pick("Combo1", "Right"), click("Option2"), typeOver("Text5", "2"), click("Label3"),
          expectClientHeight(collapsedClient), tapF9(), mark(), advance(2500ms),
          expectPresses(MouseButton::Right, {900, 1900}), expectPresses(MouseButton::Left, {}),
          expectText("cmdStart", "Start")}},
        // A window manager that keeps the window in view during a run (a tiling one), or the user's own
        // restore, leaves the pointer over the program's controls: the run's clicks there would press them.
        {"runWithThePointerOnTheWindow_clicksNothingAndCountsNothing",
         {click("Label3"), click("Option2"), typeOver("Text5", "1"), typeOver("Text2", "3"), tapF9(), mark(),
          restore(), pointAt("cmdStart"), advance(6100ms), expectPresses(MouseButton::Left, {}),
          expectText("cmdStart", "Stop"), pointAway(), advance(3000ms),
          expectPresses(MouseButton::Left, {8900}), expectText("cmdStart", "Start")}},
        {"fastRunWithThePointerOnStop_theUsersStopClickEndsIt",
         {pick("Combo3", "Very Fast"), tapF9(), restore(), pointAt("cmdStart"), mark(), advance(600ms),
          expectPresses(MouseButton::Left, {}), click("cmdStart"), expectText("cmdStart", "Start"),
          expectIndicator(false), advance(300ms), expectText("cmdStart", "Start")}},
        {"pickTheShownPreset_rewritesTheBoxes",
         {typeOver("Text1", "5"), pick("Combo3", "Normal"), expectText("Text1", "00"),
          expectText("Text2", "1"), expectFocus("Combo3")}},

        // --- the countdown ----------------------------------------------------------------------------
        {"countdownArmedBetweenGridPoints_firstMinuteSixtySecondsLater",
         {advance(50ms), click("Label3"), typeOver("Text6", "1"), typeOver("Text7", "00"),
          // marked as the Start button is clicked: the minute counts from the click, to the millisecond
          mark(), click("cmdStartShtdwnTimer"), advanceJustBefore(60s),
          expectText("Label21", "The computer will shutdown after 1 hour(s) and 00 minute(s)"),
          advanceJustAfter(60s),
          expectText("Label21", "The computer will shutdown after 0 hour(s) and 59 minute(s)")}},
        {"countdownTotalZero_neverReminds",
         join({armCountdown("0", "0"),
               {mark(), minimise(), advanceJustAfter(180s), expectState(Minimised),
                expectText("Label21", "The computer will shutdown after 0 hour(s) and -3 minute(s)"),
                expectText("cmdStartShtdwnTimer", "Stop"), expectCommands({})}})},
        {"statusLine_wrapsWithinItsWidth",
         join({armCountdown("100", "0"),
               {expectText("Label21", "The computer will shutdown after 100 hour(s) and 00 minute(s)"),
                expectFits("Label21")}})},
        {"contextMenuOpen_timersKeepTheirGrid",
         join({armCountdown("0", "2"),
               {mark(), contextMenu("Text1", 61s),
                expectText("Label21", "The computer will shutdown after 0 hour(s) and 01 minute(s)"), tapF9(),
                expectText("cmdStart", "Stop")}})},
        {"dragWindow_timersKeepTheirGrid",
         join({armCountdown("0", "2"),
               {mark(), dragWindow(80, 40, 61s),
                expectText("Label21", "The computer will shutdown after 0 hour(s) and 01 minute(s)"),
                expectState(Normal), tapF9(), expectText("cmdStart", "Stop")}})},

        // --- the end ------------------------------------------------------------------------------------
        {"closeBox_runsTheExitSteps",
         join({armCountdown("0", "1"),
               {tapF9(), mark(), closeWindow(), expectEnded(true), advanceAfterTheEnd(61s),
                expectCommands({}), expectPresses(MouseButton::Left, {})}})},
        {"altF4_runsTheExitSteps",
         join({armCountdown("0", "1"),
               {tapF9(), restore(), mark(), key(Key::F4, Alt), expectEnded(true), advanceAfterTheEnd(61s),
                expectCommands({}), expectPresses(MouseButton::Left, {})}})},
        {"sessionEnd_runsTheExitSteps",
         join({armCountdown("0", "1"),
               {tapF9(), mark(), endSession(), expectEnded(true), advanceAfterTheEnd(61s), expectCommands({}),
                expectPresses(MouseButton::Left, {})}})},
    };
}

} // namespace

const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> table = makeTable();
    return table;
}

} // namespace tavrel::conformance
