// The shutdown countdown: arming, the minute-by-minute status line, the reminder, the system action.
#include "shutdown/countdown_text.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tavrel;
using namespace tavrel::testing;

namespace {

// In milliseconds, the unit runMs takes. The countdown ticks once in each such span.
constexpr long long minute = 60'000;

// Fills in the countdown's settings and starts it. The settings come before the click because a
// running countdown disables them.
void arm(SimSession& s, const char* task, const char* hours, const char* minutes, bool remind = true) {
    s.pick("Combo4", task);
    s.paste("Text6", hours);
    s.paste("Text7", minutes);
    // A click flips the box, so it is clicked only when its state differs from the wanted one.
    // With remind false and the value at 1, the comparison gives true against false and one click
    // clears it.
    if ((s.screen("Check1").value() == 1) != remind) {
        s.click("Check1");
    }
    s.click("cmdStartShtdwnTimer");
}

// Restore requests of the main window, seen as the minutes at which a minimised window came back.
std::vector<int> remindersOver(SimSession& s, int minutes) {
    // The window is minimised afresh before each minute, so a window found open afterwards was
    // restored within that minute. The numbers count from the call and match the countdown's ticks
    // only when it follows arming directly. The clock ends the given number of minutes later.
    std::vector<int> at;
    for (int m = 1; m <= minutes; ++m) {
        s.minimiseMain();
        s.runMs(minute);
        if (!minimised(s)) {
            at.push_back(m);
        }
    }
    return at;
}

} // namespace

TEST(countdownText, statusLineTable) {
    struct Case {
        const char* action;
        std::int32_t remaining;
        const char* text;
    };
    // Hours and minutes are the quotient and remainder of a division by 60 that truncates toward
    // zero, so both parts carry the sign: -61 gives -1 and -1, while -1 gives 0 and -1. A
    // single-digit minute is padded, as 125 shows with 2 and 05, but a negative one is not.
    const std::vector<Case> cases{
        {"Shutdown", 60, "The computer will shutdown after 1 hour(s) and 00 minute(s)"},
        {"Restart", 125, "The computer will restart after 2 hour(s) and 05 minute(s)"},
        {"Logoff", 59, "The computer will logoff after 0 hour(s) and 59 minute(s)"},
        {"Shutdown", -1, "The computer will shutdown after 0 hour(s) and -1 minute(s)"},
        {"Shutdown", -60, "The computer will shutdown after -1 hour(s) and 00 minute(s)"},
        {"Shutdown", -61, "The computer will shutdown after -1 hour(s) and -1 minute(s)"},
        {"Shutdown", 36'000, "The computer will shutdown after 600 hour(s) and 00 minute(s)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shutdown::statusText(c.action, c.remaining), c.text);
    }
}

TEST(countdownText, totalTable) {
    // Fractions of an hour count in full: 1.5 times 60 is 90.
    EXPECT_EQ(shutdown::countdownTotal("1.5", "0"), std::optional<std::int32_t>(90));
    // A fraction of a minute does not survive: 2.5 ends as 2.
    EXPECT_EQ(shutdown::countdownTotal("0", "2.5"), std::optional<std::int32_t>(2));
    EXPECT_EQ(shutdown::countdownTotal("0", "90"), std::optional<std::int32_t>(90));
    EXPECT_EQ(shutdown::countdownTotal("600", "0"), std::optional<std::int32_t>(36'000));
    EXPECT_EQ(shutdown::countdownTotal("-2", "0"), std::optional<std::int32_t>(-120));
    // Neither total fits in 32 bits, but they fail differently: in double arithmetic 1e300 times
    // 60 is still finite, while 1e308 times 60 overflows to infinity. Both must give no value.
    EXPECT_EQ(shutdown::countdownTotal("1e300", "0"), std::nullopt);
    EXPECT_EQ(shutdown::countdownTotal("1e308", "0"), std::nullopt);
}

TEST(countdown, defaultRunCountsDownRemindsAndShutsDownOnTheHour) {
    SimSession s;
    // Nothing is filled in first, so the hour seen below is the default setting.
    s.click("cmdStartShtdwnTimer");
    EXPECT_EQ(s.caption("cmdStartShtdwnTimer"), "Stop");
    EXPECT_TRUE(s.visible("Label21"));
    EXPECT_EQ(s.caption("Label21"), "The computer will shutdown after 1 hour(s) and 00 minute(s)");
    for (const char* name : countdownSettings()) {
        EXPECT_FALSE(s.enabled(name)) << name;
    }
    s.runMs(minute);
    EXPECT_EQ(s.caption("Label21"), "The computer will shutdown after 0 hour(s) and 59 minute(s)");
    // This reaches tick 54, one before the reminder, so the window minimised next can only be
    // brought back by tick 55.
    s.runMs(53 * minute);
    s.minimiseMain();
    s.runMs(minute); // tick 55
    EXPECT_EQ(s.caption("Label21"), "The computer will shutdown after 0 hour(s) and 05 minute(s)");
    EXPECT_FALSE(minimised(s)) << "the reminder restores the window";
    EXPECT_EQ(s.mainWindow().heightTwips(), 2835) << "and keeps its height";
    // Stops one millisecond short of tick 60 to show that the command does not come early.
    s.runMs(5 * minute - 1);
    EXPECT_TRUE(s.desktop().shellCalls.empty());
    s.runMs(1); // tick 60
    ASSERT_EQ(s.desktop().shellCalls.size(), 1u);
    EXPECT_EQ(s.desktop().shellCalls[0].commandLine, "shutdown -s -t 00");
    EXPECT_EQ(s.desktop().shellCalls[0].windowStyle, 2);
    EXPECT_EQ(toMs(s.desktop().shellCalls[0].at), 60 * minute);
    EXPECT_EQ(s.caption("cmdStartShtdwnTimer"), "Start");
    EXPECT_FALSE(s.visible("Label21"));
    for (const char* name : countdownSettings()) {
        EXPECT_TRUE(s.enabled(name)) << name;
    }
    // Two hours is twice the default countdown, so a timer still armed would have started a second
    // command by now.
    s.runMs(120 * minute);
    EXPECT_EQ(s.desktop().shellCalls.size(), 1u) << "disarmed: nothing more";
}

TEST(countdown, eachTaskStartsItsCommandOnItsTickWithItsReminder) {
    struct Case {
        const char* task;
        const char *hours, *minutes;
        const char* armedText;
        std::vector<int> reminders;
        const char* command;
        int endsOnTick;
    };
    // The reminder falls on the tick that leaves five minutes: total 7 gives 2, total 6 gives 1
    // and total 90 gives 85. A total of 5 or less has no such tick, because the first tick already
    // leaves 4 or fewer, so its list is empty.
    const std::vector<Case> cases{
        {"Restart",
         "0",
         "7",
         "The computer will restart after 0 hour(s) and 07 minute(s)",
         {2},
         "shutdown -r -t 00",
         7},
        {"Logoff",
         "0",
         "1",
         "The computer will logoff after 0 hour(s) and 01 minute(s)",
         {},
         "shutdown -l",
         1},
        {"Shutdown",
         "0",
         "6",
         "The computer will shutdown after 0 hour(s) and 06 minute(s)",
         {1},
         "shutdown -s -t 00",
         6},
        {"Shutdown",
         "0",
         "5",
         "The computer will shutdown after 0 hour(s) and 05 minute(s)",
         {},
         "shutdown -s -t 00",
         5},
        {"Restart",
         "1.5",
         "0",
         "The computer will restart after 1 hour(s) and 30 minute(s)",
         {85},
         "shutdown -r -t 00",
         90},
        {"Logoff",
         "0",
         "2.5",
         "The computer will logoff after 0 hour(s) and 02 minute(s)",
         {},
         "shutdown -l",
         2},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps the recorded commands and the clock from carrying
        // over.
        SimSession s;
        arm(s, c.task, c.hours, c.minutes);
        EXPECT_EQ(s.caption("Label21"), c.armedText) << c.task << " " << c.hours << ":" << c.minutes;
        // Stops one tick before the end, so the command must be absent here and appear in the
        // single minute that follows.
        EXPECT_EQ(remindersOver(s, c.endsOnTick - 1), c.reminders) << c.armedText;
        EXPECT_TRUE(s.desktop().shellCalls.empty());
        s.runMs(minute);
        ASSERT_EQ(s.desktop().shellCalls.size(), 1u) << c.armedText;
        EXPECT_EQ(s.desktop().shellCalls[0].commandLine, c.command);
    }
}

TEST(countdown, withoutTheReminderTheWindowIsNeverRestoredButTheEndIsTheSame) {
    SimSession s;
    arm(s, "Shutdown", "0", "7", false);
    // With the box ticked, a total of 7 would restore the window in minute 2, so an empty list
    // shows that the setting is obeyed.
    EXPECT_TRUE(remindersOver(s, 6).empty());
    s.runMs(minute);
    EXPECT_EQ(s.desktop().shellCalls.size(), 1u);
}

TEST(countdown, aTotalOfZeroOrLessCountsIntoNegativeAndNeverActs) {
    for (const char* hours : {"0", "-1"}) {
        SimSession s;
        arm(s, "Shutdown", hours, "0");
        // The expected total in minutes: 0 hours stay 0, and -1 hour is -60.
        const long long total = std::string(hours) == "0" ? 0 : -60;
        s.runMs(minute);
        // The first tick already goes below the starting total, from 0 to -1 or from -60 to -61,
        // without stopping at zero to act.
        EXPECT_EQ(s.caption("Label21"),
                  shutdown::statusText("Shutdown", static_cast<std::int32_t>(total - 1)));
        s.runMs(59 * minute);
        EXPECT_EQ(s.caption("Label21"),
                  shutdown::statusText("Shutdown", static_cast<std::int32_t>(total - 60)));
        // Another full day, 1440 ticks, still brings no command and leaves the button on Stop.
        s.runMs(minute * 24 * 60);
        EXPECT_TRUE(s.desktop().shellCalls.empty()) << hours;
        EXPECT_EQ(s.caption("cmdStartShtdwnTimer"), "Stop");
    }
    // The loop takes its expected text from statusText itself. Here the words are written out, so
    // the label is also checked independently of that function at -60 and -61.
    SimSession s;
    arm(s, "Shutdown", "0", "0");
    s.runMs(60 * minute);
    EXPECT_EQ(s.caption("Label21"), "The computer will shutdown after -1 hour(s) and 00 minute(s)");
    s.runMs(minute);
    EXPECT_EQ(s.caption("Label21"), "The computer will shutdown after -1 hour(s) and -1 minute(s)");
}

TEST(countdown, stopDisarmsWithoutActingAndReArmingCountsFromTheFullTotal) {
    SimSession s;
    arm(s, "Shutdown", "0", "3");
    // Two ticks have passed and the third is half a minute away, so the stop falls between ticks
    // with one minute left.
    s.runMs(2 * minute + 30'000);
    s.click("cmdStartShtdwnTimer");
    EXPECT_EQ(s.caption("cmdStartShtdwnTimer"), "Start");
    EXPECT_FALSE(s.visible("Label21"));
    // Far longer than the minute that was left, so a countdown that was merely hidden would have
    // acted.
    s.runMs(10 * minute);
    EXPECT_TRUE(s.desktop().shellCalls.empty());
    s.click("cmdStartShtdwnTimer");
    EXPECT_EQ(s.caption("Label21"), "The computer will shutdown after 0 hour(s) and 03 minute(s)");
    // The command needs three new ticks, as the two from the first run do not count.
    s.runMs(3 * minute);
    EXPECT_EQ(s.desktop().shellCalls.size(), 1u);
}

TEST(countdown, aCommandThatCannotStartStillDisarms) {
    SimSession s;
    s.desktop().setShellWorks(false);
    arm(s, "Logoff", "0", "1");
    s.runMs(minute);
    // The desktop records the attempt even when it fails, so the size is 1 and the failure shows
    // in started.
    ASSERT_EQ(s.desktop().shellCalls.size(), 1u);
    EXPECT_FALSE(s.desktop().shellCalls[0].started);
    EXPECT_EQ(s.caption("cmdStartShtdwnTimer"), "Start");
    EXPECT_FALSE(s.visible("Label21"));
    EXPECT_FALSE(s.ended());
}

TEST(countdown, theReminderRestoresTheWindowDuringAClickRunWithoutStoppingIt) {
    SimSession s;
    // A total of 6 puts the reminder on tick 1, so a single minute is enough to meet it.
    arm(s, "Shutdown", "0", "6");
    s.click("cmdStart");
    ASSERT_TRUE(minimised(s));
    s.runMs(minute);
    EXPECT_FALSE(minimised(s));
    EXPECT_EQ(s.caption("cmdStart"), "Stop");
    // The default interval is one second and the first press comes one interval after the start,
    // so seconds 1 to 60 give 60 presses. A run interrupted by the restore would show fewer.
    EXPECT_EQ(leftPresses(s).size(), 60u);
    EXPECT_TRUE(s.indicator().visible());
}
