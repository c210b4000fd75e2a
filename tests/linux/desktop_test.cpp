// The X11 desktop services against a real display: synthesised buttons landing in a window under the
// pointer, F9's state read from the key map, and programs started by absolute path with stand-ins in
// place of the system's (no test ever starts a real shutdown, restart or logoff).
#include "platform/linux/x11/x11_desktop.h"
#include "tests/linux/button_log.h"
#include "tests/linux/on_display.h"
#include "tests/linux/stand_in.h"
#include "tests/linux/x_input.h"
#include "toolkit/failure.h"

#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tavrel::linuxqt::testing {
namespace {

using namespace std::chrono_literals;
using toolkit::SystemAction;

class NoWindows : public ProgramWindows {
public:
    void keepAbove(toolkit::WindowHandle /*window*/) override {}
    toolkit::WindowHandle windowWithPointer() override { return 0; }
    bool isMainWindow(toolkit::WindowHandle /*window*/) const override { return false; }
};

int zombieChildren() {
    int zombies = 0;
    const std::string parent = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // pid (comm) state ppid ...: the command may hold blanks, so read after its closing bracket.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        std::string ppid;
        rest >> state >> ppid;
        zombies += state == "Z" && ppid == parent ? 1 : 0;
    }
    return zombies;
}

class DesktopOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (testDisplay() == nullptr) {
            GTEST_SKIP() << noDisplayMessage;
        }
    }
    X11Desktop desktopWith(SystemPrograms programs) {
        return {*testDisplay(), windows_, notTimed_, std::move(programs)};
    }

    StandIn standIn_;

private:
    NoWindows windows_;
    ClickTimes notTimed_;
};

struct ButtonCase {
    std::uint32_t down;
    std::uint32_t up;
    Qt::MouseButton button;
};

class ButtonsOnX : public DesktopOnX, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonsOnX, mouseEvent_pressAndRelease_landInWindowUnderPointer) {
    const ButtonCase c = GetParam();
    ButtonLog log;
    log.setGeometry(200, 200, 200, 150);
    log.show();
    ASSERT_TRUE(waitUntil([&] { return log.isVisible() && log.windowHandle()->isExposed(); }));
    XInput(*testDisplay()).moveTo(log.geometry().center().x(), log.geometry().center().y());
    pump(100ms);
    log.entries.clear();

    X11Desktop desktop = desktopWith({});
    desktop.mouse_event(c.down, 0, 0, 0, 0);
    desktop.mouse_event(c.up, 0, 0, 0, 0);
    desktop.mouse_event(c.down | c.up, 0, 0, 0, 0); // both in one call: the press comes first

    ASSERT_TRUE(waitUntil([&] { return log.entries.size() >= 4; }));
    pump(100ms);
    const std::vector<ButtonLog::Entry> expected{
        {true, c.button}, {false, c.button}, {true, c.button}, {false, c.button}};
    EXPECT_EQ(log.entries, expected);
}

INSTANTIATE_TEST_SUITE_P(EachButton, ButtonsOnX,
                         ::testing::Values(ButtonCase{toolkit::MOUSEEVENTF_LEFTDOWN,
                                                      toolkit::MOUSEEVENTF_LEFTUP, Qt::LeftButton},
                                           ButtonCase{toolkit::MOUSEEVENTF_RIGHTDOWN,
                                                      toolkit::MOUSEEVENTF_RIGHTUP, Qt::RightButton},
                                           ButtonCase{toolkit::MOUSEEVENTF_MIDDLEDOWN,
                                                      toolkit::MOUSEEVENTF_MIDDLEUP, Qt::MiddleButton}));

TEST_F(DesktopOnX, getAsyncKeyState_readsF9DownNowAndUpAgain) {
    X11Desktop desktop = desktopWith({});
    XInput keys(*testDisplay());
    keys.down("F9");
    EXPECT_EQ(desktop.GetAsyncKeyState(toolkit::VK_F9), static_cast<std::int16_t>(0x8000));
    EXPECT_EQ(desktop.GetAsyncKeyState(0x41), 0) << "only F9 is ever asked for";
    keys.up("F9");
    EXPECT_EQ(desktop.GetAsyncKeyState(toolkit::VK_F9), 0);
}

struct ActionCase {
    SystemAction action;
    const char* sessionId; // XDG_SESSION_ID for the run, or null for none
    std::vector<std::string> arguments;
};

class ShellOnX : public DesktopOnX, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ShellOnX, shell_startsTheMappedSystemProgram) {
    const ActionCase& c = GetParam();
    if (c.sessionId != nullptr) {
        setenv("XDG_SESSION_ID", c.sessionId, 1);
    } else {
        unsetenv("XDG_SESSION_ID");
    }
    X11Desktop desktop = desktopWith({.systemctl = standIn_.path(), .loginctl = standIn_.path()});
    desktop.Shell({c.action, "shutdown -s -t 00"}, 2);
    EXPECT_EQ(standIn_.arguments(), c.arguments);
    EXPECT_TRUE(waitUntil([] { return zombieChildren() == 0; }, 3s)) << "the started program was not reaped";
    unsetenv("XDG_SESSION_ID");
}

INSTANTIATE_TEST_SUITE_P(
    EachAction, ShellOnX,
    ::testing::Values(ActionCase{SystemAction::Shutdown, nullptr, {"poweroff"}},
                      ActionCase{SystemAction::Restart, nullptr, {"reboot"}},
                      ActionCase{SystemAction::Logoff, "c7", {"terminate-session", "c7"}},
                      ActionCase{SystemAction::Logoff, nullptr, {"terminate-session", ""}}));

TEST_F(DesktopOnX, shell_programMissing_fails) {
    X11Desktop desktop = desktopWith({.systemctl = standIn_.missing(), .loginctl = standIn_.missing()});
    EXPECT_THROW(desktop.Shell({SystemAction::Shutdown, "shutdown -s -t 00"}, 2), toolkit::Failure);
    EXPECT_THROW(desktop.Shell({SystemAction::Logoff, "shutdown -l"}, 2), toolkit::Failure);
}

TEST_F(DesktopOnX, shellExecute_handsTheAddressToTheOpener) {
    X11Desktop desktop = desktopWith({.urlOpener = standIn_.path()});
    desktop.ShellExecute(0, "open", "https://ombrin.example/software/", toolkit::SW_SHOWNORMAL);
    EXPECT_EQ(standIn_.arguments(), std::vector<std::string>{"https://ombrin.example/software/"});
}

TEST_F(DesktopOnX, shellExecute_openerMissing_isSilent) {
    X11Desktop desktop = desktopWith({.urlOpener = standIn_.missing()});
    EXPECT_NO_THROW(
        desktop.ShellExecute(0, "open", "https://ombrin.example/software/", toolkit::SW_SHOWNORMAL));
}

} // namespace
} // namespace tavrel::linuxqt::testing
