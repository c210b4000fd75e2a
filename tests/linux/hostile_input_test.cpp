// Hostile text typed and pasted into each of the seven number boxes of the real windows, with real
// keys (xdotool, XTest) and the real clipboard: the box keeps the text exactly as entered, the focus
// leaves on Tab only when the text reads as a number, and a run started with F9 meanwhile does what
// the program says for a box that does not read.
#include "tests/linux/button_log.h"
#include "tests/linux/on_display.h"
#include "tests/linux/program_fixture.h"
#include "tests/linux/xdotool.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel::linuxqt::testing {
namespace {

using namespace std::chrono_literals;
using namespace tavrel::toolkit;

enum class Entry { Typed, Pasted };

struct HostileText {
    const char* name;
    Entry entry;
    std::string input; // typed or pasted over the whole text (typing nothing: Backspace)
    std::string kept;  // what the box holds afterwards
    bool reads;        // whether it reads as a number, so that Tab may leave the box
};

const std::vector<HostileText>& hostileTexts() {
    static const std::vector<HostileText> texts{
        {"empty", Entry::Typed, "", "", false},
        {"blanks", Entry::Typed, "   ", "   ", false},
        {"letters", Entry::Typed, "abc", "abc", false},
        {"beyondADouble", Entry::Typed, "1e309", "1e309", false},
        {"minusZero", Entry::Typed, "-0", "-0", true},
        {"comma", Entry::Typed, "1,5", "1,5", false},
        {"plusSign", Entry::Typed, "+3", "+3", true},
        {"hexadecimal", Entry::Typed, "0x10", "0x10", false},
        {"nan", Entry::Typed, "nan", "nan", false},
        {"inf", Entry::Typed, "inf", "inf", false},
        {"arabicIndicThree", Entry::Typed, "\u0663", "\u0663", false},
        {"fullwidthOne", Entry::Typed, "\uFF11", "\uFF11", false},
        {"blanksAround", Entry::Typed, " 7 ", " 7 ", true},
        {"exponent", Entry::Typed, "2.5e1", "2.5e1", true},
        // Return is no character to a one-line box: the two lines typed become one.
        {"twoLinesTyped", Entry::Typed, "12\n34", "1234", true},
        // A paste keeps what the clipboard holds, line break and control character included.
        {"twoLinesPasted", Entry::Pasted, "12\n34", "12\n34", false},
        {"bellPasted", Entry::Pasted, "1\a2", "1\a2", false},
        {"tenThousandPasted", Entry::Pasted, std::string(9999, '0') + "5", std::string(9999, '0') + "5",
         true},
        // Beyond the 32767 characters a Qt line edit keeps unless told otherwise.
        {"fortyThousandPasted", Entry::Pasted, std::string(40000, '9'), std::string(40000, '9'), false},
    };
    return texts;
}

// What a run started with F9 does while the box holds a text that does not read.
enum class BoxRole {
    Interval,  // the interval cannot be formed: the run does not click
    Limit,     // "Stop after" cannot be tested: the run stops on its first tick
    Countdown, // not the click run's: it clicks as usual, and the countdown cannot be armed
};

struct Box {
    const char* name;
    const char* nextInTabOrder;
    BoxRole role;
};

// Counts the times a window is shown, however briefly.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        shows += event->type() == QEvent::Show ? 1 : 0;
        return false;
    }
};

class HostileInput : public ProgramOnX, public ::testing::WithParamInterface<Box> {
protected:
    void SetUp() override {
        ProgramOnX::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Where the clicks of a run land; it never takes the focus from the main window.
        log_.setWindowFlags(Qt::Window | Qt::WindowDoesNotAcceptFocus);
        log_.setAttribute(Qt::WA_ShowWithoutActivating);
        log_.setGeometry(1000, 760, 200, 150);
        log_.show();
        ASSERT_TRUE(
            waitUntil([&] { return log_.windowHandle() != nullptr && log_.windowHandle()->isExposed(); }));
        ASSERT_TRUE(expand());
        ASSERT_TRUE(focusOn(GetParam().name)) << "the box never got the focus; it is in " << focused();
    }

    // Replaces the whole text of the focused box as a person would: select all, then type or paste.
    void enter(const HostileText& text) {
        const std::string box = GetParam().name;
        for (int attempt = 0; attempt < 3 && textOf(box) != text.kept; ++attempt) {
            input().control("a");
            if (text.entry == Entry::Pasted) {
                QGuiApplication::clipboard()->setText(QString::fromStdString(text.input));
                input().control("v");
            } else if (text.input.empty()) {
                input().tap("BackSpace");
            } else {
                ASSERT_TRUE(typeText(text.input)) << "xdotool failed";
            }
            waitUntil([&] { return textOf(box) == text.kept; }, 3s);
        }
    }

    bool pointerOverLogAndF9Until(bool wantRunning) {
        const QPoint centre = log_.geometry().center();
        input().moveTo(centre.x(), centre.y());
        return tapF9Until(wantRunning);
    }

    ButtonLog log_;
};

TEST_P(HostileInput, eachText_keptAsEntered_focusLeavesOnTabOnlyWhenItReads) {
    const Box box = GetParam();
    for (const HostileText& text : hostileTexts()) {
        SCOPED_TRACE(text.name);
        enter(text);
        ASSERT_TRUE(textOf(box.name) == text.kept)
            << "the box lost or changed the text: " << textOf(box.name).size() << " bytes kept of "
            << text.kept.size();
        EXPECT_TRUE(edit(box.name).text().toStdString() == text.kept) << "the screen shows another text";

        input().tap("Tab");
        if (text.reads) {
            ASSERT_TRUE(waitUntil([&] {
                return focused() == box.nextInTabOrder && qtFocusIn(box.nextInTabOrder);
            })) << "a text that reads kept the focus; it is in "
                << focused();
            input().shifted("Tab");
            ASSERT_TRUE(waitUntil([&] { return focused() == box.name && qtFocusIn(box.name); }));
        } else {
            pump(150ms);
            EXPECT_EQ(focused(), box.name) << "a text that does not read let the focus go";
            EXPECT_TRUE(qtFocusIn(box.name));
        }
        EXPECT_TRUE(textOf(box.name) == text.kept);
    }
}

TEST_P(HostileInput, textThatDoesNotRead_f9Run_doesWhatTheProgramSays) {
    const Box box = GetParam();
    enter({"letters", Entry::Typed, "abc", "abc", false});
    ASSERT_EQ(textOf(box.name), "abc");

    switch (box.role) {
    case BoxRole::Interval:
        ASSERT_TRUE(pointerOverLogAndF9Until(true));
        pump(1500ms); // the "Normal" interval would have clicked once by now
        EXPECT_TRUE(running());
        EXPECT_TRUE(log_.entries.empty()) << "a run whose interval cannot be formed clicked";
        ASSERT_TRUE(tapF9Until(false));
        break;
    case BoxRole::Limit: {
        ShowCounter indicator;
        indicatorWidget().installEventFilter(&indicator);
        const QPoint centre = log_.geometry().center();
        input().moveTo(centre.x(), centre.y());
        // The run lasts one tick, too short to be seen for sure: the indicator's showing counts it.
        for (int attempt = 0; attempt < 10 && indicator.shows == 0; ++attempt) {
            input().down("F9");
            pump(60ms);
            input().up("F9");
            waitUntil([&] { return indicator.shows > 0; }, 300ms);
        }
        ASSERT_GT(indicator.shows, 0) << "F9 never started a run";
        EXPECT_TRUE(waitUntil([&] { return !running() && main().windowState() == WindowState::Normal; }, 2s))
            << "the run did not stop by itself";
        const int shows = indicator.shows;
        pump(1200ms);
        EXPECT_EQ(indicator.shows, shows) << "another run started";
        EXPECT_FALSE(running());
        EXPECT_TRUE(log_.entries.empty()) << "the run clicked before it stopped";
        break;
    }
    case BoxRole::Countdown:
        // The countdown's Start cannot take the focus from the box, so the press does not arm it.
        clickOn("cmdStartShtdwnTimer");
        pump(300ms);
        EXPECT_FALSE(main().timer("Timer2").Enabled());
        EXPECT_EQ(focused(), box.name);
        // The click run does not read the box: it clicks once a second as usual.
        ASSERT_TRUE(pointerOverLogAndF9Until(true));
        EXPECT_TRUE(waitUntil([&] { return !log_.entries.empty(); }, 3s)) << "the run did not click";
        ASSERT_TRUE(tapF9Until(false));
        break;
    }
    EXPECT_EQ(textOf(box.name), "abc");
    EXPECT_TRUE(waitUntil([&] { return focused() == box.name && qtFocusIn(box.name); }))
        << "toolkit focus " << focused() << ", Qt focus "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
        << ", main window active " << mainWidget().isActiveWindow() << " minimised "
        << mainWidget().isMinimized() << ", active window "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
}

INSTANTIATE_TEST_SUITE_P(
    SevenBoxes, HostileInput,
    ::testing::Values(Box{"Text1", "Text2", BoxRole::Interval}, Box{"Text2", "Text3", BoxRole::Interval},
                      Box{"Text3", "Combo3", BoxRole::Interval}, Box{"Text4", "Text5", BoxRole::Limit},
                      Box{"Text5", "Check1", BoxRole::Limit},
                      Box{"Text6", "cmdStartShtdwnTimer", BoxRole::Countdown},
                      Box{"Text7", "Text6", BoxRole::Countdown}),
    [](const ::testing::TestParamInfo<Box>& test) { return std::string(test.param.name); });

// Ten thousand characters typed one key at a time: every one of them reaches the box.
TEST_F(ProgramOnX, tenThousandTypedCharacters_allKept) {
    const std::string text = std::string(9999, '1') + "x";
    input().control("a");
    ASSERT_TRUE(typeText(text));
    EXPECT_TRUE(waitUntil([&] { return textOf("Text1") == text; }, 30s)) << textOf("Text1").size() << " kept";
    input().tap("Tab");
    pump(150ms);
    EXPECT_EQ(focused(), "Text1");
}

} // namespace
} // namespace tavrel::linuxqt::testing
