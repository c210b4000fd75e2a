// Tavrel for people who use a screen reader or only the keyboard, on its Qt windows in this process:
// every control that takes input has a name through Qt's accessibility interface (the one the desktop's
// screen reader reads), and the window works from the keyboard alone, driven with real key presses
// (XTest): Tab through the controls, an arrow key in a list, Space on a button.
#include "tests/linux/on_display.h"
#include "tests/linux/program_fixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace tavrel::linuxqt::testing {
namespace {

using namespace std::chrono_literals;
using namespace tavrel::toolkit;

class KeyboardAndScreenReader : public ProgramOnX {
protected:
    bool focusIn(std::string_view name) const { return focused() == name && qtFocusIn(name); }

    // What a screen reader reads for the widget: its name, its role, and the label that names it.
    static QAccessibleInterface& accessible(QWidget& target) {
        QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&target);
        if (found == nullptr) {
            throw std::logic_error("no accessible interface");
        }
        return *found;
    }
    static std::string accessibleName(QWidget& target) {
        return accessible(target).text(QAccessible::Name).toStdString();
    }
    static std::string labelledBy(QWidget& target) {
        const auto labels = accessible(target).relations(QAccessible::Label);
        return labels.empty() ? "" : labels.front().first->text(QAccessible::Name).trimmed().toStdString();
    }

    // Tab (Shift+Tab backwards) pressed until the control has the focus, as the toolkit and Qt see it.
    bool tabTo(std::string_view name, bool backwards = false) {
        for (int presses = 0; presses < 20 && !focusIn(name); ++presses) {
            const std::string before = focused();
            if (backwards) {
                input().shifted("Tab");
            } else {
                input().tap("Tab");
            }
            waitUntil([&] { return focused() != before && focusIn(focused()); }, 2s);
        }
        return focusIn(name);
    }
};

TEST_F(KeyboardAndScreenReader, everyControlThatTakesInput_isNamedByItsCaptionOrItsLabel) {
    // Boxes and lists by the label beside them (a list's own name on Linux is its current item, and the
    // screen reader reads the label through the relation), the others by their own caption.
    const std::map<std::string, std::pair<std::string, QAccessible::Role>> expected{
        {"Combo3", {"Preset:", QAccessible::ComboBox}},
        {"Text1", {"MM", QAccessible::EditableText}},
        {"Text2", {"SS", QAccessible::EditableText}},
        {"Text3", {"S/10", QAccessible::EditableText}},
        {"cmdStart", {"Start", QAccessible::Button}},
        {"Option1", {"Run untill stoped", QAccessible::RadioButton}},
        {"Option2", {"Stop after", QAccessible::RadioButton}},
        {"Text4", {"Minutes OR", QAccessible::EditableText}},
        {"Text5", {"Clicks", QAccessible::EditableText}},
        {"Combo1", {"Button:", QAccessible::ComboBox}},
        {"Combo2", {"Action:", QAccessible::ComboBox}},
        {"Combo4", {"Select a task", QAccessible::ComboBox}},
        {"Check1", {"Remind me before 5 minutes", QAccessible::CheckBox}},
        {"Text6", {"Hours", QAccessible::EditableText}},
        {"Text7", {"Minutes", QAccessible::EditableText}},
        {"cmdStartShtdwnTimer", {"Start", QAccessible::Button}},
    };
    std::map<std::string, std::pair<std::string, QAccessible::Role>> seen;
    for (const auto& control : main().controls()) {
        if (!control->takesFocus()) {
            continue;
        }
        QWidget& target = widget(control->name());
        const bool list = accessible(target).role() == QAccessible::ComboBox;
        seen[std::string(control->name())] = {list ? labelledBy(target) : accessibleName(target),
                                              accessible(target).role()};
        if (!control->row().labelledBy.empty()) {
            EXPECT_EQ(labelledBy(target), seen[std::string(control->name())].first) << control->name();
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(accessibleName(widget("Combo3")), "Normal") << "a list's own name is its current item";
    EXPECT_EQ(accessibleName(widget("Frame2")), "Intervel");
    EXPECT_EQ(accessibleName(mainWidget()), "Tavrel");
}

TEST_F(KeyboardAndScreenReader, theTwoStartButtons_sayWhatEachStartsAndStops_whateverTheirCaption) {
    const auto description = [&](std::string_view name) {
        return accessible(widget(name)).text(QAccessible::Description).toStdString();
    };
    EXPECT_EQ(description("cmdStart"), "Starts and stops the clicks");
    EXPECT_EQ(description("cmdStartShtdwnTimer"), "Starts and stops the shutdown countdown");
    ASSERT_TRUE(tapF9Until(true));
    EXPECT_EQ(accessibleName(widget("cmdStart")), "Stop");
    EXPECT_EQ(description("cmdStart"), "Starts and stops the clicks");
    ASSERT_TRUE(tapF9Until(false));
    for (const auto& control : main().controls()) {
        if (control->name() != "cmdStart" && control->name() != "cmdStartShtdwnTimer" &&
            control->takesFocus()) {
            EXPECT_EQ(description(control->name()), "") << control->name();
        }
    }
}

TEST_F(KeyboardAndScreenReader, optionButton_saysWhetherItIsSelected_andPressSelectsIt) {
    QAccessibleInterface& stopAfter = accessible(widget("Option2"));
    EXPECT_FALSE(stopAfter.state().checked);
    EXPECT_TRUE(stopAfter.state().checkable);
    ASSERT_NE(stopAfter.actionInterface(), nullptr);
    stopAfter.actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return main().control<OptionButton>("Option2").Value(); }));
    EXPECT_TRUE(stopAfter.state().checked);
    EXPECT_FALSE(accessible(widget("Option1")).state().checked);
}

TEST_F(KeyboardAndScreenReader, keyboardOnly_tabToTheListDownPicksTheNextPreset_spaceOnStartRuns) {
    ASSERT_TRUE(waitUntil([&] { return focusIn("Text1"); }));
    ASSERT_TRUE(tabTo("Combo3")) << "Tab stopped in " << focused();
    auto& presets = static_cast<QComboBox&>(widget("Combo3"));
    ASSERT_EQ(presets.currentText(), "Normal");

    input().tap("Down");
    ASSERT_TRUE(waitUntil([&] { return textOf("Text3") == "5"; })) << "Down did not pick the next preset";
    EXPECT_EQ(main().control<ComboBox>("Combo3").ListIndex(), 3);
    EXPECT_EQ(presets.currentText(), "Fast");
    EXPECT_EQ(textOf("Text1"), "00");
    EXPECT_EQ(textOf("Text2"), "00");
    EXPECT_FALSE(presets.view()->isVisible()) << "the arrow key opened the list instead of picking";
    EXPECT_TRUE(focusIn("Combo3"));

    // Back past the interval boxes to Start, which comes just before Text1 in the tab order.
    ASSERT_TRUE(tabTo("cmdStart", true)) << "Shift+Tab stopped in " << focused();
    input().tap("space");
    ASSERT_TRUE(waitUntil([&] { return running(); })) << "Space on Start did not start a run";
    EXPECT_EQ(accessibleName(widget("cmdStart")), "Stop") << "the button's name follows its caption";
    EXPECT_TRUE(program().frmWorking().visible());

    // The indicator as the screen shows it, both of its pictures four times as large, for the README.
    QWidget& indicator = indicatorWidget();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (waitUntil([&] { return indicator.isVisible(); }) && screen != nullptr) {
        const auto grab = [&] { return screen->grabWindow(0, 0, 0, 20, 20).toImage(); };
        pump(100ms);
        const QImage first = grab();
        QImage second = first;
        waitUntil([&] { return (second = grab()) != first; }, 1500ms);
        QImage both(180, 80, QImage::Format_RGB32);
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawImage(0, 0, first.scaled(80, 80, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        painter.drawImage(100, 0, second.scaled(80, 80, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        painter.end();
        QDir().mkpath(QStringLiteral(TAVREL_SCREENSHOT_DIR));
        both.save(QStringLiteral(TAVREL_SCREENSHOT_DIR "/tavrel-indicator-4x.png"));
    }

    ASSERT_TRUE(tapF9Until(false));
    EXPECT_TRUE(waitUntil([&] { return accessibleName(widget("cmdStart")) == "Start"; }));
}

} // namespace
} // namespace tavrel::linuxqt::testing
