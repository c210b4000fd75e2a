// The click times' ring: what it keeps when it wraps around, what a late stamp of an event it no longer
// keeps does, and the file written at the end, by the program's own exit or by a signal that ends it.
#include "platform/linux/timing/click_times_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tavrel;
using linuxqt::ClickTimes;
using linuxqt::ClickTimesFile;
using linuxqt::ClickWay;
using linuxqt::RunningTick;
using toolkit::ButtonEvent;
using toolkit::MouseButton;

namespace {

// The tick "running now", as the test sets it.
class Ticks : public linuxqt::TickSource {
public:
    std::optional<RunningTick> runningTick() const override { return tick; }
    std::optional<RunningTick> tick;
};

struct Line {
    std::string number, button, pressed, madeFor, leftBy;
    long long due = 0, woke = 0, made = 0, left = 0, answered = 0;
};

std::vector<Line> linesOf(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#') {
            continue;
        }
        std::istringstream fields(row);
        Line line;
        fields >> line.number >> line.button >> line.pressed >> line.madeFor >> line.leftBy >> line.due >>
            line.woke >> line.made >> line.left >> line.answered;
        EXPECT_FALSE(fields.fail()) << row;
        lines.push_back(line);
    }
    return lines;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string writtenText(const ClickTimes& times) {
    char name[] = "/tmp/tavrel-click-times-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(times.writeTo(fd));
    close(fd);
    std::string text = readFile(name);
    std::filesystem::remove(name);
    return text;
}

class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/tavrel-click-times-folder-XXXXXX";
        path_ = mkdtemp(name);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path file(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace

TEST(ClickTimes, wrapsAround_keepsTheLastEventsInOrder_lateStampsOfEventsNoLongerKeptChangeNothing) {
    Ticks ticks;
    ClickTimes times(4, ticks);
    std::vector<ClickTimes::Event> made;
    for (linuxqt::MonotonicNs i = 0; i < 6; ++i) {
        ticks.tick = RunningTick{.due = 1000 * (i + 1), .woke = 1000 * (i + 1) - 5};
        made.push_back(times.made({MouseButton::Left, i % 2 == 0}, ClickWay::Portal));
        times.left(made.back(), ClickWay::Portal, 1000 * (i + 1) + 7);
    }
    times.answered(made[4], 5050);
    times.left(made[5], ClickWay::X11, 6060); // sent another way than it was made for
    // The first two were overwritten by the fifth and sixth: their stamps must not land on those.
    times.answered(made[0], 99);
    times.left(made[1], ClickWay::VirtualPointer, 98);

    const std::vector<Line> lines = linesOf(writtenText(times));
    ASSERT_EQ(lines.size(), 4U);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const long long tick = 1000 * static_cast<long long>(i + 3);
        EXPECT_EQ(lines[i].number, std::to_string(i + 3));
        EXPECT_EQ(lines[i].button, "left");
        EXPECT_EQ(lines[i].pressed, i % 2 == 0 ? "1" : "0");
        EXPECT_EQ(lines[i].madeFor, "portal");
        EXPECT_EQ(lines[i].due, tick);
        EXPECT_EQ(lines[i].woke, tick - 5);
        EXPECT_GT(lines[i].made, 0);
    }
    EXPECT_EQ(lines[0].left, 3007);
    EXPECT_EQ(lines[0].answered, 0);
    EXPECT_EQ(lines[2].answered, 5050);
    EXPECT_EQ(lines[3].leftBy, "x11");
    EXPECT_EQ(lines[3].left, 6060);
}

TEST(ClickTimes, anEventOutsideATick_hasNoDueTime_andTheWaysAndButtonsAreNamed) {
    Ticks ticks;
    ClickTimes times(8, ticks);
    times.made({MouseButton::Right, true}, ClickWay::VirtualPointer);
    ticks.tick = RunningTick{.due = 10, .woke = 9};
    times.made({MouseButton::Middle, false}, ClickWay::X11);
    const std::vector<Line> lines = linesOf(writtenText(times));
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].button, "right");
    EXPECT_EQ(lines[0].madeFor, "virtual-pointer");
    EXPECT_EQ(lines[0].due, 0);
    EXPECT_EQ(lines[0].woke, 0);
    EXPECT_EQ(lines[0].left, 0); // never left: unknown
    EXPECT_EQ(lines[1].button, "middle");
    EXPECT_EQ(lines[1].madeFor, "x11");
    EXPECT_EQ(lines[1].due, 10);
}

TEST(ClickTimes, notAskedFor_keepsNothing_andWritesNoFile) {
    Ticks ticks;
    TempFolder folder;
    {
        ClickTimesFile file(nullptr, ticks);
        EXPECT_FALSE(file.times().kept());
        EXPECT_EQ(file.times().made({MouseButton::Left, true}, ClickWay::X11), ClickTimes::none);
    }
    const ClickTimes nothing;
    EXPECT_TRUE(linesOf(writtenText(nothing)).empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("")));
}

TEST(ClickTimes, theFileIsWrittenWhenTheProgramEnds_byItsOwnExit_orBySigterm_whichStillEndsIt) {
    Ticks ticks;
    TempFolder folder;
    const std::filesystem::path atExit = folder.file("at-exit");
    {
        ClickTimesFile file(atExit.c_str(), ticks);
        ticks.tick = RunningTick{.due = 500, .woke = 499};
        file.times().made({MouseButton::Left, true}, ClickWay::X11);
    }
    ASSERT_EQ(linesOf(readFile(atExit)).size(), 1U);

    // A program ended by SIGTERM, as a benchmark ends it: the file is there, and the signal still ended it.
    const std::filesystem::path onSignal = folder.file("on-signal");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ClickTimesFile file(onSignal.c_str(), ticks);
        for (int i = 0; i < 3; ++i) {
            file.times().made({MouseButton::Left, i == 1}, ClickWay::Portal);
        }
        raise(SIGTERM);
        _exit(0); // not reached: SIGTERM ends the program
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    const std::vector<Line> lines = linesOf(readFile(onSignal));
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[1].pressed, "1");
    EXPECT_EQ(lines[2].madeFor, "portal");

    // Once the file's keeper is gone, SIGTERM is the program's own again.
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}
