// Faults of the desktop met by the whole program on its Qt windows: the address opener or the
// countdown's system program missing, and countdown totals that cannot be formed. Nothing is reported,
// nothing crashes, and only stand-ins are ever started (the countdown's minutes pass on a clock the
// test moves forward).
#include "tests/linux/on_display.h"
#include "tests/linux/program_fixture.h"
#include "tests/linux/stand_in.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel::linuxqt::testing {
namespace {

using namespace std::chrono_literals;
using namespace tavrel::toolkit;

// What the program wrote to standard error, which it only ever does for a failure it did not expect.
bool reportedSomething(const std::string& standardError) {
    return standardError.find("tavrel:") != std::string::npos;
}

TEST_F(ProgramOnX, homePageLink_openerMissing_minimisesAndReportsNothing) {
    ASSERT_TRUE(expand());
    ::testing::internal::CaptureStderr();
    clickOn("Label25");
    const bool minimised = waitUntil([&] { return mainWidget().isMinimized(); });
    pump(300ms);
    const std::string standardError = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(minimised) << "the main window was not minimised";
    EXPECT_EQ(main().windowState(), WindowState::Minimized);
    EXPECT_FALSE(reportedSomething(standardError)) << standardError;
    EXPECT_FALSE(app().ended());
}

// Every system program is a stand-in, or a path where nothing is.
class CountdownOnX : public ProgramOnX {
protected:
    SystemPrograms programs() const override {
        const std::string path = standInPresent() ? standIn_.path() : standIn_.missing();
        return {.systemctl = path, .loginctl = path, .urlOpener = standIn_.missing()};
    }
    virtual bool standInPresent() const { return true; }

    bool armWith(const std::string& hours, const std::string& minutes) {
        return expand() && focusOn("Text6") && typeOver("Text6", hours) && focusOn("Text7") &&
               typeOver("Text7", minutes) && focusOn("cmdStartShtdwnTimer") &&
               waitUntil([&] { return main().timer("Timer2").Enabled(); }, 2s);
    }
    std::string status() const { return static_cast<QLabel&>(widget("Label21")).text().toStdString(); }
    bool armed() const { return main().timer("Timer2").Enabled(); }
    // One minute passes at once; true when the countdown's minute has been delivered.
    bool oneMinutePasses(const std::string& statusAfter) {
        advanceClock(std::chrono::seconds(60));
        return waitUntil([&] { return status() == statusAfter || !armed(); }, 3s);
    }

    StandIn standIn_;
};

struct EndCase {
    const char* name;
    bool standInPresent;
    std::vector<std::string> started; // the stand-in's arguments, or none when nothing could start
};

class CountdownEnd : public CountdownOnX, public ::testing::WithParamInterface<EndCase> {
protected:
    bool standInPresent() const override { return GetParam().standInPresent; }
};

TEST_P(CountdownEnd, lastMinute_startsTheStandInOrNothing_endsDisarmedWithoutReport) {
    ASSERT_TRUE(armWith("0", "1"));
    EXPECT_EQ(status(), "The computer will shutdown after 0 hour(s) and 01 minute(s)");
    ::testing::internal::CaptureStderr();
    advanceClock(std::chrono::seconds(60));
    const bool disarmed = waitUntil([&] { return !armed(); }, 3s);
    pump(200ms);
    const std::string standardError = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(disarmed) << "the countdown did not end";
    EXPECT_EQ(main().control<CommandButton>("cmdStartShtdwnTimer").Caption(), "Start");
    EXPECT_FALSE(widget("Label21").isVisible());
    EXPECT_TRUE(widget("Text6").isEnabled());
    EXPECT_FALSE(reportedSomething(standardError)) << standardError;
    EXPECT_FALSE(app().ended());
    if (GetParam().standInPresent) {
        EXPECT_EQ(standIn_.arguments(), GetParam().started);
    } else {
        pump(300ms);
        EXPECT_FALSE(standIn_.ran());
    }
}

INSTANTIATE_TEST_SUITE_P(SystemProgram, CountdownEnd,
                         ::testing::Values(EndCase{"standIn", true, {"poweroff"}},
                                           EndCase{"missing", false, {}}),
                         [](const ::testing::TestParamInfo<EndCase>& test) {
                             return std::string(test.param.name);
                         });

struct BeyondRange {
    const char* name;
    const char* hours;
    const char* minutes;
};

class CountdownBeyondRange : public CountdownOnX, public ::testing::WithParamInterface<BeyondRange> {};

// A total that reads but cannot be formed counts as none: the countdown counts on below zero and never
// starts anything.
TEST_P(CountdownBeyondRange, totalCannotBeFormed_countsOnAndNeverEnds) {
    ASSERT_TRUE(armWith(GetParam().hours, GetParam().minutes));
    EXPECT_EQ(status(), "The computer will shutdown after 0 hour(s) and 00 minute(s)");
    for (int minute = 1; minute <= 3; ++minute) {
        const std::string expected =
            "The computer will shutdown after 0 hour(s) and -" + std::to_string(minute) + " minute(s)";
        ASSERT_TRUE(oneMinutePasses(expected)) << "minute " << minute << ": " << status();
        EXPECT_TRUE(armed());
    }
    pump(300ms);
    EXPECT_FALSE(standIn_.ran()) << "the countdown started a program";
}

INSTANTIATE_TEST_SUITE_P(Totals, CountdownBeyondRange,
                         ::testing::Values(BeyondRange{"hoursBeyondTheCounter", "1e300", "0"},
                                           BeyondRange{"productBeyondADouble", "1e308", "0"},
                                           BeyondRange{"minutesBeyondTheCounter", "0", "3e9"}),
                         [](const ::testing::TestParamInfo<BeyondRange>& test) {
                             return std::string(test.param.name);
                         });

} // namespace
} // namespace tavrel::linuxqt::testing
