// The portal's button sender against a stand-in portal on a private bus (tests/linux/button_portal.h):
// each event reaches the backend only after the one before was answered, whatever the portal's threads
// do to calls sent without waiting; a press leaves on the caller's thread, before send() returns; a
// release goes while the user-interface thread sleeps; a stuck answer is given up after 2 s; what never
// reached a portal comes back, in order, and nothing else does.
#include "platform/linux/portal/portal_button_sender.h"
#include "tests/linux/button_portal.h"
#include "tests/linux/on_display.h"
#include "tests/linux/private_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

using namespace tavrel;
using namespace std::chrono_literals;
using linuxqt::ClickTimes;
using linuxqt::PortalButtonSender;
using linuxqt::testing::ButtonPortal;
using linuxqt::testing::PrivateBus;
using linuxqt::testing::waitUntil;
using toolkit::ButtonEvent;
using toolkit::MouseButton;

namespace {

// No tick runs in these tests: the events' due times stay unknown.
class NoTicks : public linuxqt::TickSource {
public:
    std::optional<linuxqt::RunningTick> runningTick() const override { return std::nullopt; }
};

const QDBusObjectPath
    session(QStringLiteral("/org/freedesktop/portal/desktop/session/1_1/tavrel_remote_session_1"));

class PortalButtonSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            GTEST_SKIP() << linuxqt::testing::noDisplayMessage;
        }
        ASSERT_FALSE(bus_.address().empty()) << "no private dbus-daemon";
        portal_.emplace(bus_.address());
        ASSERT_TRUE(portal_->ready());
        // A connection of the program's own, as the portals' traffic has.
        connection_ = QDBusConnection::connectToBus(QString::fromStdString(bus_.address()), connectionName());
        ASSERT_TRUE(connection_.isConnected());
    }
    void TearDown() override {
        sender_.reset();
        portal_.reset();
        QDBusConnection::disconnectFromBus(connectionName());
    }

    static QString connectionName() {
        return QStringLiteral("tavrel-sender-test-%1")
            .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }

    PortalButtonSender& sender() {
        if (!sender_) {
            sender_.emplace(connection_, times_, [this](const std::vector<ButtonEvent>& back) {
                undelivered_.insert(undelivered_.end(), back.begin(), back.end());
                ++handBacks_;
            });
        }
        return *sender_;
    }

    void click(int times) {
        for (int i = 0; i < times; ++i) {
            sender().send(session, {MouseButton::Left, true});
            sender().send(session, {MouseButton::Left, false});
        }
    }

    PrivateBus bus_;
    std::optional<ButtonPortal> portal_;
    QDBusConnection connection_{QString()};
    NoTicks ticks_;
    ClickTimes times_{64, ticks_};
    std::optional<PortalButtonSender> sender_;
    std::vector<ButtonEvent> undelivered_;
    int handBacks_ = 0;
};

// Press and release, alternating, as the backend got them.
std::vector<bool> pressedInTurn(const std::vector<ButtonPortal::Call>& calls) {
    std::vector<bool> pressed;
    for (const ButtonPortal::Call& call : calls) {
        EXPECT_EQ(call.button, BTN_LEFT);
        pressed.push_back(call.pressed);
    }
    return pressed;
}

std::vector<bool> alternating(std::size_t clicks) {
    std::vector<bool> pressed;
    for (std::size_t i = 0; i < clicks; ++i) {
        pressed.push_back(true);
        pressed.push_back(false);
    }
    return pressed;
}

} // namespace

TEST_F(PortalButtonSenderTest, slowPressesFastReleases_theBackendGetsEachPressBeforeItsRelease) {
    // Sent without waiting, each release would reach the backend 30 ms before its press.
    portal_->answer({.pressDelay = 30ms, .releaseDelay = 0ms});
    click(10);
    ASSERT_TRUE(waitUntil([&] { return portal_->handled().size() == 20; }, 10s));
    EXPECT_EQ(pressedInTurn(portal_->handled()), alternating(10));
    EXPECT_TRUE(undelivered_.empty());
}

TEST_F(PortalButtonSenderTest,
       aPressWithNothingInFlight_leavesBeforeSendReturns_theReleaseGoesWhileTheThreadSleeps) {
    click(1);
    // On the socket already: the times of the press say when it left, stamped as it was written.
    std::string written;
    {
        char name[] = "/tmp/tavrel-sender-times-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_TRUE(times_.writeTo(fd));
        close(fd);
        std::ifstream in(name);
        std::getline(in, written); // the header
        std::getline(in, written);
        std::remove(name);
    }
    std::istringstream fields(written);
    std::string number, button, pressed, madeFor, leftBy;
    long long due = 0, woke = 0, made = 0, left = 0;
    fields >> number >> button >> pressed >> madeFor >> leftBy >> due >> woke >> made >> left;
    EXPECT_EQ(pressed, "1");
    EXPECT_GT(left, 0) << "the press had not left when send() returned: " << written;

    // This thread turns no event loop now, as in a double click's pause: the release must still go.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(pressedInTurn(portal_->received()), alternating(1));
    EXPECT_EQ(pressedInTurn(portal_->handled()), alternating(1));
}

TEST_F(PortalButtonSenderTest, anAnswerThatNeverComes_isGivenUpAfterTwoSeconds_andTheOrderHolds) {
    portal_->answer({.keepBack = true});
    sender().send(session, {MouseButton::Left, true});
    ASSERT_TRUE(waitUntil([&] { return portal_->received().size() == 1; }));
    portal_->answer({});
    sender().send(session, {MouseButton::Left, false});
    click(1);
    ASSERT_TRUE(waitUntil([&] { return portal_->received().size() == 4; }, 10s));
    const std::vector<ButtonPortal::Call> received = portal_->received();
    EXPECT_EQ(pressedInTurn(received), alternating(2));
    // The release waited for the press's answer until it was given up: a busy machine only waits longer.
    EXPECT_GE(received[1].received - received[0].received, 1900ms);
    EXPECT_TRUE(undelivered_.empty()) << "a portal that took the call had it";
}

TEST_F(PortalButtonSenderTest, anErrorFromThePortal_countsAsDelivered_theNextGoes) {
    portal_->answer({.failWithError = true});
    click(2);
    ASSERT_TRUE(waitUntil([&] { return portal_->handled().size() == 4; }));
    EXPECT_EQ(pressedInTurn(portal_->handled()), alternating(2));
    EXPECT_TRUE(undelivered_.empty());
}

TEST_F(PortalButtonSenderTest,
       thePortalLeavesWithAPressUnanswered_itAndTheEventsBehindItComeBackInOrder_once) {
    portal_->answer({.pressDelay = 0ms, .releaseDelay = 0ms});
    click(1);
    ASSERT_TRUE(waitUntil([&] { return portal_->handled().size() == 2; }));
    portal_->answer({.keepBack = true});
    sender().send(session, {MouseButton::Right, true});
    sender().send(session, {MouseButton::Right, false});
    sender().send(session, {MouseButton::Left, true});
    ASSERT_TRUE(waitUntil([&] { return portal_->received().size() == 3; }));
    portal_->leave(); // the bus answers for the press it took and never answered
    ASSERT_TRUE(waitUntil([&] { return handBacks_ > 0; }));
    linuxqt::testing::pump(200ms);
    EXPECT_EQ(handBacks_, 1);
    EXPECT_EQ(undelivered_,
              (std::vector<ButtonEvent>{
                  {MouseButton::Right, true}, {MouseButton::Right, false}, {MouseButton::Left, true}}));
    // Gone for good: what is sent now comes back too, still in order, and nothing twice.
    undelivered_.clear();
    sender().send(session, {MouseButton::Left, false});
    ASSERT_TRUE(waitUntil([&] { return !undelivered_.empty(); }));
    EXPECT_EQ(undelivered_, (std::vector<ButtonEvent>{{MouseButton::Left, false}}));
}

TEST_F(PortalButtonSenderTest, takenBackWhileAnEventIsOnItsWay_whatIsQueuedComesBack_andNothingMoreGoes) {
    portal_->answer({.pressDelay = 100ms});
    click(2);
    const std::vector<ButtonEvent> back = sender().takeBack(); // waits for the press on its way
    EXPECT_EQ(back, (std::vector<ButtonEvent>{
                        {MouseButton::Left, false}, {MouseButton::Left, true}, {MouseButton::Left, false}}));
    linuxqt::testing::pump(300ms);
    EXPECT_EQ(pressedInTurn(portal_->received()), std::vector<bool>{true});
}

TEST_F(PortalButtonSenderTest, theSenderGoesWithAnAnswerOutstanding_nothingIsHandedBackAfterwards) {
    portal_->answer({.pressDelay = 200ms});
    click(3);
    sender_.reset();
    linuxqt::testing::pump(500ms);
    EXPECT_EQ(portal_->handled().size(), 1U);
    EXPECT_TRUE(undelivered_.empty());
}
